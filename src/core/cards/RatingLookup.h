#pragma once

#include "core/cards/CardRatings.h"
#include "core/draft/PickChoice.h"

#include <QString>

// The ratings file as the pick choice asks it: by card name.
namespace RatingLookup {

PickChoice::Ratings of(CardRatings ratings);
// The ratings of the file, or none with *problem when it cannot be read or is not one.
PickChoice::Ratings load(const QString& path, QString* problem = nullptr);

} // namespace RatingLookup
