#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// The player's picked cards, filed by colour group, and the lines of the two views of them:
// the colour-sorted view (lstPicked: a header, the group's names in pick order and a blank line
// for every shown group that has picks) and the pick-order view (lstPickedNS, newest first).
// A view keeps its scroll position and selection because it is told exactly which line to
// insert, and is only refilled when a group's block appears or disappears.
class PickedCards : public QObject {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 240;   // twips, one bar of the colour strip per group
    static constexpr int kStripClickHeight = 120;

    explicit PickedCards(QObject* parent = nullptr);

    // The colour group of a colour letter; any other letter files the card with the blacks.
    static int groupOf(QChar colourLetter);
    static QString header(int group);  // "---BLACK---" ... "---LAND---"
    static QString blankLine() { return QStringLiteral(" "); }
    // True for a line of the sorted view that names a card (not a header or a blank line).
    static bool isCardLine(const QString& line);

    // Files one picked pack entry: colour letter, then the card name.
    void AddPickedCard(const QString& entry);
    // Forgets every pick: a returning player's picks are rebuilt from the server's record.
    void clear();
    // Refills the sorted view from the groups and their shown flags.
    void RebuildPickedList();
    // A mouse button went down on the colour strip at (x, y) twips from its top left corner.
    // A left click shows or hides one group, a right click shows that group alone; clicks
    // outside a bar or on a group without picks change nothing. True when something changed.
    bool stripPressed(double x, double y, bool rightButton);

    // pickedGroups: per group the names in pick order, each followed by "|"; "" for none.
    QString pickedGroup(int group) const;
    QStringList pickedGroups() const;
    bool hasPicks(int group) const;
    bool isShown(int group) const;
    QStringList sortedLines() const { return sorted_; }
    QStringList pickOrderLines() const { return pickOrder_; }

signals:
    void sortedLineInserted(int row, const QString& line);
    void sortedListRebuilt();  // read sortedLines() afresh
    void pickOrderLineInserted(int row, const QString& line);
    void pickOrderCleared();
    void shownChanged(int group, bool shown);

private:
    void setShown(int group, bool shown);
    int pickCount(int group) const;

    std::array<QString, Limits::kGroups> groups_;
    std::array<bool, Limits::kGroups> shown_{};
    QStringList sorted_{blankLine()};
    QStringList pickOrder_;
};
