#pragma once

#include "core/protocol/ColourGroups.h"
#include "core/deck/CardLinesModel.h"
#include "core/deck/DeckFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class Clock;

// The drafted cards on their way to a deck. The draft client fills it as the draft goes
// (the pack sets, the snow option, every drafted card starting in the sideboard) and hands
// over the picked colour groups when the draft is over. Then the player moves cards between
// the sideboard lines (sections per colour, closed by blank lines) and the deck lines, adds
// free basic lands and saves: the file is written and its security code goes to the server.
class DeckBuilder : public QObject {
    Q_OBJECT
public:
    static constexpr int kPacks = 6;
    static constexpr int kGroups = ColourGroups::kCount;
    static constexpr int kLandGroup = ColourGroups::kLand;
    static constexpr int kDeckMinimum = 40;
    static constexpr int kFreeLandLimit = 100;
    static constexpr int kLands = ColourGroups::kBasicLands;

    static const QString kSnowCovered;    // "Snow-Covered "
    static const QString kNoMoreLand;     // "I have to draw the line somewhere! No more land!"

    explicit DeckBuilder(const Clock& clock, QObject* parent = nullptr);

    // The set of pack `index` (0..5), passed with every card lookup; other indexes are ignored.
    void setPack(int index, const QString& setName);
    QString pack(int index) const;
    QStringList packSets() const { return packSets_; }

    // The names of one colour group (0..7), each followed by "|"; other groups are ignored.
    // Appends the group's section to the sideboard lines; the land group also closes the list
    // and learns the five basic land names.
    void setCards(int group, const QString& names);
    // The names as the client handed them over.
    QString cards(int group) const;
    QStringList groups() const { return groups_; }
    // The names a card moved back is looked up in: the land group's ends with the basic lands.
    QString memberList(int group) const;

    // Snow-covered basic lands are offered only after a snow set's pack has been opened.
    void enableSnow();
    bool snowEnabled() const { return snowEnabled_; }

    // Every drafted card starts in the sideboard; the client counts each pick here.
    void incrementSideboardCount();
    // The drafted cards are counted again from nothing (a returning player's picks are rebuilt).
    void clearSideboardCount();
    int sideboardCount() const { return sideboardCount_; }
    int deckCount() const { return deckCount_; }
    // Saving needs a deck of forty cards or more.
    bool saveAllowed() const { return deckCount_ >= kDeckMinimum; }

    // The two lists, for views to show: the sideboard by colour sections, the deck in order.
    CardLinesModel& sideboard() { return sideboard_; }
    CardLinesModel& deck() { return deck_; }
    QStringList sideboardLines() const { return sideboard_.texts(); }
    QStringList deckLines() const { return deck_.texts(); }
    static bool isHeader(const QString& line) { return ColourGroups::isHeader(line); }
    static QString header(int group) { return ColourGroups::header(group); }
    // A card line of the sideboard, not a header or a blank.
    static bool isCardLine(const QString& line) { return !isHeader(line) && line != CardLinesModel::kBlank; }
    // Whether a line has a card to show: not empty, a header, a blank or a plain basic land.
    static bool canLookUp(const QString& line);

    // Moves the selected card lines (headers and blanks stay) to the end of the deck, in list
    // order. Nothing happens without a current line (currentRow -1). Returns the cards moved.
    int moveToDeck(int currentRow, const QList<int>& selectedRows);
    // Moves the selected deck lines back, each to the end of its colour's section.
    int moveToSideboard(int currentRow, const QList<int>& selectedRows);
    // The sideboard row a card moved back would take.
    int homeRow(const QString& name) const;

    enum class LandResult { Added, NoMoreLand, Refused };
    // Adds basic land `land` (0 Swamp, 1 Island, 2 Forest, 3 Mountain, 4 Plains), snow-covered
    // when asked. The 101st press answers NoMoreLand once and every press after it is Refused.
    LandResult addLand(int land, bool snowCovered);
    static QString landName(int land, bool snowCovered);
    int freeLandCount() const { return freeLandCount_; }
    bool landsAvailable() const { return landsAvailable_; }

    // The file as saving would write it now, with the header of `header`.
    DeckFile::Deck deckFile(const QString& header) const;

    struct SaveResult {
        bool saved = false;
        std::int32_t code = 0;
        QString error;  // why the file could not be written
    };
    // Writes the deck file at `path` with the clock's date and time. On success both lists are
    // consumed, "CODE" + code + "~" goes to the server and saved() follows; on failure nothing
    // changes and nothing is sent, so the player can try another name.
    SaveResult SaveFile(const QString& path);
    bool isSaved() const { return saved_; }
    // Another draft at the same table: nothing of the last deck is kept, and it may be saved again.
    void startAfresh();

    const Clock& clock() const { return clock_; }

signals:
    void packChanged(int index, const QString& setName);
    void cardsChanged(int group, const QString& names);
    void snowEnabledChanged(bool enabled);
    void sideboardCountChanged(int count);
    void deckCountChanged(int count);
    void saveAllowedChanged(bool allowed);
    void landsExhausted();
    // The deck is saved; the lists are empty and the builder's work is done.
    void saved(std::int32_t code);
    // A complete message for the server (the deck's security code), sent by the client.
    void sendRequested(const QString& text);

private:
    void changeDeckCount(int by);
    void changeSideboardCount(int by);

    const Clock& clock_;
    QStringList packSets_;
    QStringList groups_;
    QStringList members_;
    CardLinesModel sideboard_;
    CardLinesModel deck_;
    bool snowEnabled_ = false;
    int sideboardCount_ = 0;
    int deckCount_ = 0;
    int freeLandCount_ = 0;
    bool landsAvailable_ = true;
    bool saved_ = false;
};
