/*
 * Expands the cube into one list entry per copy and draws packs from that list at random, removing
 * each copy as it is drawn.
 */
#include "core/cards/CubeDealer.h"

#include "core/shell/Random.h"

#include <QList>

CubeDealer::CubeDealer(const CubeCards& cube, Random& random) : random_(random)
{
    for (const CubeCard& card : cube.cards) {
        for (int copy = 0; copy < card.count; ++copy)
            left_.append(card.entry);
    }
}

std::optional<QStringList> CubeDealer::deal(int size)
{
    if (size < 1 || size > SetData::kMaxPackSize || size > left())
        return std::nullopt;
    QStringList pack;
    for (int i = 0; i < size; ++i) {
        // Each copy still fitting the pack is equally likely.
        QList<int> fits;
        // Positions are collected, not names, so copies add weight: with A, A, B left and an empty
        // pack, A has two chances in three.
        for (int at = 0; at < left_.size(); ++at) {
            if (!pack.contains(left_.at(at)))
                fits.append(at);
        }
        // The size check above ensures that a copy is left for each draw, so below() never gets
        // zero.
        const int at = fits.isEmpty() ? random_.below(left()) : fits.at(random_.below(int(fits.size())));
        pack.append(left_.takeAt(at));
    }
    return pack;
}

void CubeDealer::takeOut(const QStringList& pack)
{
    for (const QString& entry : pack) {
        if (const qsizetype at = left_.indexOf(entry); at >= 0)
            left_.removeAt(at);
    }
}
