#pragma once

#include "core/protocol/ColourGroups.h"
#include "core/deck/CardLinesModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// The player's picked cards, filed by colour group, and the two lists of them: the
// colour-sorted one (lstPicked: a header, the group's names in pick order and a blank line
// for every shown group that has picks) and the pick-order one (lstPickedNS, newest first).
// A pick into a shown block is inserted as one line, so a view keeps its scroll position and
// selection; the sorted list is only refilled when a group's block appears or disappears.
class PickedCards : public QObject {
    Q_OBJECT
public:
    explicit PickedCards(QObject* parent = nullptr);

    // The colour group of a colour letter; any other letter files the card with the blacks.
    static int groupOf(QChar colourLetter);
    static QString header(int group) { return ColourGroups::header(group); }
    // True for a line of the sorted list that names a card (not a header or a blank line).
    static bool isCardLine(const QString& line);

    // Files one picked pack entry: colour letter, then the card name.
    void AddPickedCard(const QString& entry);
    // Forgets every pick: a returning player's picks are rebuilt from the server's record.
    void clear();
    // Refills the sorted list from the groups and their shown flags.
    void RebuildPickedList();
    // The player chose a group of the colour strip: alone shows that group only, otherwise its
    // block is shown or hidden. A group without picks changes nothing; true when something did.
    bool chooseGroup(int group, bool alone);

    // pickedGroups: per group its member list, the names in pick order each followed by "|";
    // "" for none.
    QString pickedGroup(int group) const;
    QStringList pickedGroups() const;
    // How many cards each group holds, without building the member lists.
    std::array<int, ColourGroups::kCount> groupCounts() const;
    bool hasPicks(int group) const;
    bool isShown(int group) const;

    // The two lists, for views to show.
    CardLinesModel& sorted() { return sorted_; }
    CardLinesModel& pickOrder() { return pickOrder_; }
    QStringList sortedLines() const { return sorted_.texts(); }
    QStringList pickOrderLines() const { return pickOrder_.texts(); }

signals:
    void shownChanged(int group, bool shown);
    // Every drafted card starts in the deck builder's sideboard.
    void cardDrafted(const QString& entry);
    // The picks are forgotten before the server rebuilds them.
    void cleared();

private:
    void setShown(int group, bool shown);
    int blockEnd(int group) const;

    std::array<QStringList, ColourGroups::kCount> groups_;
    std::array<bool, ColourGroups::kCount> shown_{};
    CardLinesModel sorted_;
    CardLinesModel pickOrder_;
};
