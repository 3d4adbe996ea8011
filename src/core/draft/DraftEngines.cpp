/*
 * Maps the host's setup to one of two engines that share a constructor shape, so a caller needs
 * only the DraftEngine interface.
 */
#include "core/draft/DraftEngines.h"

#include "core/draft/BoosterEngine.h"
#include "core/draft/DraftStart.h"
#include "core/draft/RochesterEngine.h"

std::unique_ptr<DraftEngine> makeDraftEngine(const DraftSetup& setup, const Seating& seating, DraftTable& table,
                                             PackSource& packs)
{
    if (setup.type == DraftType::Booster)
        return std::make_unique<BoosterEngine>(table, packs, seating, setup.packCount, setup.packSets,
                                               setup.boosterTimed ? setup.boosterSeconds : 0);
    // Each type has its own timer flag and seconds; 0 tells the engine the table is untimed.
    return std::make_unique<RochesterEngine>(table, packs, seating, setup.packCount, setup.packSets,
                                             setup.timed ? setup.rochesterSeconds() : 0);
}
