#include "core/cards/RatingLookup.h"

#include <memory>

namespace RatingLookup {

PickChoice::Ratings of(CardRatings ratings)
{
    // Shared, so that every copy of the lookup (one per engine, one per bot) reads one table.
    auto table = std::make_shared<const CardRatings>(std::move(ratings));
    return [table](const QString& name) -> std::optional<PickChoice::Rating> {
        const std::optional<CardRating> r = table->of(name);
        if (!r)
            return std::nullopt;
        return PickChoice::Rating{r->seen, r->takenShare};
    };
}

PickChoice::Ratings load(const QString& path, QString* problem)
{
    std::optional<CardRatings> ratings = CardRatings::load(path, problem);
    return ratings ? of(std::move(*ratings)) : PickChoice::Ratings();
}

} // namespace RatingLookup
