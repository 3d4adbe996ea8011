#pragma once

#include "core/draft/DraftEngine.h"

#include <memory>

struct DraftSetup;
struct Seating;

// The engine of the draft the host chose, seated and ready to start.
std::unique_ptr<DraftEngine> makeDraftEngine(const DraftSetup& setup, const Seating& seating, DraftTable& table,
                                             PackSource& packs);
