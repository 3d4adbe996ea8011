/*
 * Sorts drafted cards between a sideboard and a deck, adds free basic lands, and writes the result
 * to disk. setCards fills the sideboard one colour group at a time and records the names in
 * members_, which homeRow reads to put a returned card back in its block. The counts are kept
 * apart from the lists: setCards does not touch them, and the moves adjust both. A successful save
 * empties the lists and blocks another until startAfresh.
 */
#include "core/deck/DeckBuilder.h"

#include "core/protocol/Wire.h"
#include "core/shell/Clock.h"

#include <algorithm>

const QString DeckBuilder::kSnowCovered = QStringLiteral("Snow-Covered ");
const QString DeckBuilder::kNoMoreLand = QStringLiteral("I have to draw the line somewhere! No more land!");

namespace {

using Line = CardLinesModel::Line;

// The rows to move, top first, without repeats or rows outside the list.
QList<int> rowsInOrder(QList<int> rows, int size)
{
    std::sort(rows.begin(), rows.end());
    // unique drops only neighbouring repeats, hence the sort first. With size 5, the rows 5, 2, 5,
    // -1 become -1, 2, 5 here and then just 2.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([size](int row) { return row < 0 || row >= size; });
    return rows;
}

} // namespace

DeckBuilder::DeckBuilder(const Clock& clock, QObject* parent) : QObject(parent), clock_(clock)
{
    // Filled to full length with empty strings, because later writes go by index and cannot extend
    // the list.
    for (int i = 0; i < kPacks; ++i)
        packSets_.append(QString());
    for (int i = 0; i < kGroups; ++i)
        groups_.append(QString());
    members_ = groups_;
}

void DeckBuilder::startAfresh()
{
    saved_ = false;
    deck_.reset({});
    sideboard_.reset({});
    groups_.fill(QString());
    members_ = groups_;
    // Subtracting the count from itself brings it to zero through the function that also sends the
    // signals.
    changeDeckCount(-deckCount_);
    changeSideboardCount(-sideboardCount_);
    freeLandCount_ = 0;
    landsAvailable_ = true;
    if (snowEnabled_) {
        snowEnabled_ = false;
        emit snowEnabledChanged(false);
    }
}

bool DeckBuilder::canLookUp(const QString& line)
{
    if (line.isEmpty() || line == CardLinesModel::kBlank || isHeader(line))
        return false;
    // Plain basic lands have no card of their own; snow-covered ones do.
    return !ColourGroups::isBasicLandName(line);
}

void DeckBuilder::setPack(int index, const QString& setName)
{
    if (index < 0 || index >= kPacks)
        return;
    packSets_[index] = setName;
    emit packChanged(index, setName);
}

QString DeckBuilder::pack(int index) const
{
    return index >= 0 && index < kPacks ? packSets_.at(index) : QString();
}

void DeckBuilder::setCards(int group, const QString& names)
{
    if (group < 0 || group >= kGroups)
        return;
    groups_[group] = names;
    // groups_ keeps the names as they were given; this copy can gain the basic lands below.
    members_[group] = names;
    if (!names.isEmpty()) {
        sideboard_.append(Line::header(group));
        const QStringList cardNames = names.split(Wire::kBar);
        // Each name ends at its "|"; text after the last one would be a name cut short.
        for (int i = 0; i + 1 < cardNames.size(); ++i)
            sideboard_.append(Line::card(cardNames.at(i)));
        // "A|B|" splits into A, B and an empty piece, which is skipped here. "A|B" leaves B as the
        // last piece, and it is added as a card.
        if (!cardNames.last().isEmpty())
            sideboard_.append(Line::card(cardNames.last()));
        sideboard_.append(Line::blank());
    }
    if (group == kLandGroup) {
        // The basic lands always belong to the land group; the list ends with a blank of its own.
        members_[group] += ColourGroups::basicLandMembers();
        sideboard_.append(Line::blank());
    }
    emit cardsChanged(group, names);
}

QString DeckBuilder::cards(int group) const
{
    return group >= 0 && group < kGroups ? groups_.at(group) : QString();
}

QString DeckBuilder::memberList(int group) const
{
    return group >= 0 && group < kGroups ? members_.at(group) : QString();
}

void DeckBuilder::enableSnow()
{
    if (snowEnabled_)
        return;
    snowEnabled_ = true;
    emit snowEnabledChanged(true);
}

void DeckBuilder::incrementSideboardCount() { changeSideboardCount(1); }

void DeckBuilder::clearSideboardCount() { changeSideboardCount(-sideboardCount_); }

int DeckBuilder::moveToDeck(int currentRow, const QList<int>& selectedRows)
{
    // Without a valid current row nothing moves, even if rows are selected.
    if (currentRow < 0 || currentRow >= sideboard_.size())
        return 0;
    int moved = 0;
    for (int row : rowsInOrder(selectedRows, sideboard_.size())) {
        // For rows 2 and 5, the second is found at 4 once the first has gone. A skipped header or
        // blank does not raise moved, so the shift stays right.
        const int at = row - moved;  // the rows above moved away
        // A copy, since a reference into the list would not survive the removal below.
        const Line line = sideboard_.line(at);
        // Judged by what the line shows, as the player sees it.
        if (!isCardLine(line.text()))
            continue;
        deck_.append(line);
        sideboard_.remove(at);
        changeSideboardCount(-1);
        changeDeckCount(1);
        ++moved;
    }
    return moved;
}

// Finds the row at which a returning card is inserted. When the land group was set last and had no
// names, the list ends with the last section's closing blank and the land group's own blank: in 10
// lines the row is 8, just before that closing blank.
int DeckBuilder::homeRow(const QString& name) const
{
    int group = kLandGroup;  // a name of no group (a snow-covered basic land) joins the lands
    // Searched from the top group down, so the highest-numbered group whose names contain this
    // text wins.
    for (int g = kGroups - 1; g >= 0; --g) {
        if (members_.at(g).contains(name)) {
            group = g;
            break;
        }
    }
    const int headerRow = sideboard_.headerRow(group);
    if (headerRow >= 0) {
        // Inserting at the blank's row pushes the blank down, which makes the card the last of its
        // block.
        const int closing = sideboard_.blankRow(headerRow + 1);
        return closing >= 0 ? closing : sideboard_.size();
    }
    // No section of its own: the end of the last section, above the list's last two lines.
    return std::max(0, sideboard_.size() - 2);
}

int DeckBuilder::moveToSideboard(int currentRow, const QList<int>& selectedRows)
{
    if (currentRow < 0 || currentRow >= deck_.size())
        return 0;
    int moved = 0;
    for (int row : rowsInOrder(selectedRows, deck_.size())) {
        const int at = row - moved;
        const Line line = deck_.line(at);
        // No test for card lines is needed as in moveToDeck: that method and addLand append
        // nothing else to the deck.
        changeSideboardCount(1);
        changeDeckCount(-1);
        sideboard_.insert(homeRow(line.name), line);
        deck_.remove(at);
        ++moved;
    }
    return moved;
}

QString DeckBuilder::landName(int land, bool snowCovered)
{
    if (land < 0 || land >= kLands)
        return QString();
    return snowCovered ? kSnowCovered + ColourGroups::basicLandName(land) : ColourGroups::basicLandName(land);
}

DeckBuilder::LandResult DeckBuilder::addLand(int land, bool snowCovered)
{
    if (!landsAvailable_ || land < 0 || land >= kLands)
        return LandResult::Refused;
    // The call after the last allowed land gets NoMoreLand and sends the signal once. Later calls
    // stop at the check above and return Refused in silence.
    if (freeLandCount_ >= kFreeLandLimit) {
        landsAvailable_ = false;
        emit landsExhausted();
        return LandResult::NoMoreLand;
    }
    // Moving a land to the sideboard does not give it back to this count; startAfresh sets it to
    // zero.
    ++freeLandCount_;
    deck_.append(Line::card(landName(land, snowCovered)));
    changeDeckCount(1);
    return LandResult::Added;
}

DeckFile::Deck DeckBuilder::deckFile(const QString& header) const
{
    DeckFile::Deck file;
    file.header = header;
    file.deck = deck_.texts();
    for (const QString& line : sideboard_.texts()) {
        // The deck is taken line for line, but the sideboard also holds headers and blanks, which
        // stay out of the file.
        if (isCardLine(line))
            file.sideboard.append(line);
    }
    return file;
}

DeckBuilder::SaveResult DeckBuilder::SaveFile(const QString& path)
{
    SaveResult result;
    // The lists are empty after a save, so a second one would write a deck with no cards.
    if (saved_) {
        result.error = QStringLiteral("The deck has been saved already.");
        return result;
    }
    // One reading of the clock for the whole header.
    const QDateTime when = clock_.now();
    const DeckFile::Deck file = deckFile(DeckFile::headerText(when, clock_.locale()));
    // A failed write returns before anything is cleared or marked, so the player can try again
    // with the same deck.
    if (const auto error = DeckFile::write(path, file)) {
        result.error = *error;
        return result;
    }
    result.saved = true;
    // Computed from the same copy that was written, not from the lists, which are about to be
    // emptied.
    result.code = DeckFile::securityCode(file);
    saved_ = true;
    deck_.reset({});
    sideboard_.reset({});
    // The file is complete on disk before its code goes out.
    emit sendRequested(Wire::code(result.code));
    emit saved(result.code);
    return result;
}

void DeckBuilder::changeDeckCount(int by)
{
    // Read before the count changes, so the signal goes out only when the new count alters whether
    // saving is allowed.
    const bool wasAllowed = saveAllowed();
    deckCount_ += by;
    emit deckCountChanged(deckCount_);
    if (saveAllowed() != wasAllowed)
        emit saveAllowedChanged(saveAllowed());
}

void DeckBuilder::changeSideboardCount(int by)
{
    sideboardCount_ += by;
    emit sideboardCountChanged(sideboardCount_);
}
