#include "core/draft/DraftEngines.h"

#include "core/draft/BoosterEngine.h"
#include "core/draft/DraftStart.h"

std::unique_ptr<DraftEngine> makeDraftEngine(const DraftSetup& setup, const Seating& seating, DraftHooks hooks)
{
    if (setup.type == DraftType::Booster)
        return std::make_unique<BoosterEngine>(std::move(hooks), seating, setup.packCount, setup.packSets);
    return nullptr;  // the Rochester engine is still to come
}
