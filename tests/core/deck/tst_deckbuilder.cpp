/*
 * Drives a deck builder without a window and checks its two line lists, its counts and its limits.
 * Drafted names enter by group and appear in the sideboard as coloured sections; moves carry them
 * to the deck and back, and free basic lands go straight into the deck. The tests name lines by
 * their text and look up the row just before each move, since rows shift as cards come and go.
 * Several cases pin down which section a returning card joins when its own section is missing.
 */
#include "FixedClock.h"

#include "core/deck/DeckBuilder.h"

#include <QSignalSpy>
#include <QtTest>

// The deck builder's lists as the player sees them: the sideboard by colour sections, the deck
// in the order cards were added, and the counts and limits around them.
class TestDeckBuilder : public QObject {
    Q_OBJECT

    FixedClock clock_;

    // Fills a builder as the client does at the end of a draft: every group 0..7, picks counted.
    std::unique_ptr<DeckBuilder> filled(const QStringList& groups)
    {
        // Each name ends in a bar, so counting bars counts cards: "Bog Imp|Dusk Rider|" raises the
        // sideboard count by two. The count is raised separately because the tests expect it to
        // match the cards handed to setCards. Groups beyond the given list are still set, with an
        // empty string, so a short list describes a complete draft.
        auto deck = std::make_unique<DeckBuilder>(clock_);
        for (int g = 0; g < DeckBuilder::kGroups; ++g) {
            const QString names = g < groups.size() ? groups.at(g) : QString();
            for (int i = 0; i < names.count(QLatin1Char('|')); ++i)
                deck->incrementSideboardCount();
            deck->setCards(g, names);
        }
        return deck;
    }

    static int row(const DeckBuilder& deck, const QString& line, bool inDeck = false)
    {
        // Whole lines are compared, so "Imp 1" does not match "Imp 10". The first of several equal
        // lines wins, and -1 means the name is not there.
        return int((inDeck ? deck.deckLines() : deck.sideboardLines()).indexOf(line));
    }

    // Moves one named card to the deck.
    static void toDeck(DeckBuilder& deck, const QString& name)
    {
        // A failed check returns from this helper alone; the calling test is marked as failed but
        // runs on. The row is passed twice because a move takes both the current line and the
        // selected lines.
        const int r = row(deck, name);
        QVERIFY(r >= 0);
        QCOMPARE(deck.moveToDeck(r, {r}), 1);
    }
    static void toSideboard(DeckBuilder& deck, const QString& name)
    {
        const int r = row(deck, name, true);
        QVERIFY(r >= 0);
        QCOMPARE(deck.moveToSideboard(r, {r}), 1);
    }

private slots:
    void filling_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("lines");
        // Each section that has cards ends in a blank line, and one more blank closes the whole
        // list, hence the two blanks after the land section.
        QTest::newRow("two black cards and one land")
            << QStringList{"Bog Imp|Dusk Rider|", "", "", "", "", "", "", "Fen Hollow|"}
            << QStringList{"---BLACK---", "Bog Imp", "Dusk Rider", " ", "---LAND---", "Fen Hollow", " ", " "};
        QTest::newRow("no blue section without blue cards")
            << QStringList{"Bog Imp|", "", "Elm Sprite|", "", "", "", "Twin Path|"}
            << QStringList{"---BLACK---", "Bog Imp", " ", "---GREEN---", "Elm Sprite", " ", "---MULTI---",
                           "Twin Path", " ", " "};
        QTest::newRow("every group")
            << QStringList{"b|", "u|", "g|", "r|", "w|", "a|", "m|", "l|"}
            << QStringList{"---BLACK---", "b", " ", "---BLUE---", "u", " ", "---GREEN---", "g", " ",
                           "---RED---", "r", " ", "---WHITE---", "w", " ", "---ARTIFACT---", "a", " ",
                           "---MULTI---", "m", " ", "---LAND---", "l", " ", " "};
        // With no sections at all, the closing blank is the only line left.
        QTest::newRow("nothing drafted") << QStringList{} << QStringList{" "};
    }
    void filling()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, lines);
        auto deck = filled(groups);
        // Line by line equality also fixes the order of the sections: groups 0 to 7 run from
        // black, blue, green, red and white to artifact, multicoloured and land.
        QCOMPARE(deck->sideboardLines(), lines);
        QVERIFY(deck->deckLines().isEmpty());
        // The land group always knows the basic lands.
        QCOMPARE(deck->memberList(7), deck->cards(7) + "Swamp|Island|Forest|Mountain|Plains|");
    }

    void headersAndBlanksStayWhenSelectedWithCards()
    {
        auto deck = filled({"Bog Imp|Dusk Rider|", "", "", "", "", "", "", "Fen Hollow|"});
        QSignalSpy inserted(&deck->deck(), &QAbstractItemModel::rowsInserted);
        QList<int> everything;
        for (int i = 0; i < deck->sideboardLines().size(); ++i)
            everything.append(i);
        // All eight lines are selected, but only the three cards count as moved. The five headers
        // and blanks stay, even where a section has become empty, so a returning card still finds
        // its place.
        QCOMPARE(deck->moveToDeck(0, everything), 3);
        QCOMPARE(deck->deckLines(), (QStringList{"Bog Imp", "Dusk Rider", "Fen Hollow"}));
        QCOMPARE(deck->sideboardLines(), (QStringList{"---BLACK---", " ", "---LAND---", " ", " "}));
        QCOMPARE(deck->sideboardCount(), 0);
        QCOMPARE(deck->deckCount(), 3);
        // Views of the deck see one insertion for each card, not one for the whole move.
        QCOMPARE(inserted.count(), 3);

        // Nothing moves without a current line, whatever is selected.
        QCOMPARE(deck->moveToSideboard(-1, {0, 1, 2}), 0);
        QCOMPARE(deck->deckCount(), 3);
    }

    void cardsGoBackToTheEndOfTheirSection_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("lines");
        // Red stands above white; the card must not fall into the white section below it.
        QTest::newRow("red card, no blue")
            << QStringList{"Bog Imp|", "", "", "Shock|Fire Ant|", "Pacifism|"} << "Shock"
            << QStringList{"---BLACK---", "Bog Imp", " ", "---RED---", "Fire Ant", "Shock", " ", "---WHITE---",
                           "Pacifism", " ", " "};
        QTest::newRow("land, no artifacts or multicoloured")
            << QStringList{"Bog Imp|", "", "", "", "", "", "", "Fen Hollow|Salt Flat|"} << "Fen Hollow"
            << QStringList{"---BLACK---", "Bog Imp", " ", "---LAND---", "Salt Flat", "Fen Hollow", " ", " "};
    }
    void cardsGoBackToTheEndOfTheirSection()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, card);
        QFETCH(QStringList, lines);
        auto deck = filled(groups);
        // The round trip is what changes the order: Shock was drafted before Fire Ant and comes
        // back after it, because a returning card is put at the end of its section, just above the
        // blank.
        toDeck(*deck, card);
        toSideboard(*deck, card);
        QCOMPARE(deck->sideboardLines(), lines);
        QVERIFY(deck->deckLines().isEmpty());
    }

    void basicLandsGoBack_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("snow");
        QTest::addColumn<QStringList>("lines");
        // Swamp belongs to the land group, but this draft gave that group no section. The card
        // therefore joins the green section, the last one present, ahead of its blank line.
        QTest::newRow("no land section: end of the last section")
            << QStringList{"Bog Imp|", "", "Elm Sprite|"} << false
            << QStringList{"---BLACK---", "Bog Imp", " ", "---GREEN---", "Elm Sprite", "Swamp", " ", " "};
        QTest::newRow("land section") << QStringList{"Bog Imp|", "", "", "", "", "", "", "Fen Hollow|"} << false
                                      << QStringList{"---BLACK---", "Bog Imp", " ", "---LAND---", "Fen Hollow",
                                                     "Swamp", " ", " "};
        // Both black and land contain "Swamp": the highest group wins.
        QTest::newRow("a black card with Swamp in its name")
            << QStringList{"Swamp Mosquito|", "", "", "", "", "", "", "Fen Hollow|"} << false
            << QStringList{"---BLACK---", "Swamp Mosquito", " ", "---LAND---", "Fen Hollow", "Swamp", " ", " "};
        // The land group lists "Swamp" but not "Snow-Covered Swamp", so the search by name finds
        // no group for it, and the card is treated like a land.
        QTest::newRow("snow-covered, in no group: the land section")
            << QStringList{"Bog Imp|", "", "", "", "", "", "", "Fen Hollow|"} << true
            << QStringList{"---BLACK---", "Bog Imp", " ", "---LAND---", "Fen Hollow", "Snow-Covered Swamp", " ",
                           " "};
        QTest::newRow("snow-covered, no land section")
            << QStringList{"Bog Imp|"} << true
            << QStringList{"---BLACK---", "Bog Imp", "Snow-Covered Swamp", " ", " "};
        // Without a section to join, the card goes above the closing blank.
        QTest::newRow("nothing drafted") << QStringList{} << false << QStringList{"Swamp", " "};
    }
    void basicLandsGoBack()
    {
        QFETCH(QStringList, groups);
        QFETCH(bool, snow);
        QFETCH(QStringList, lines);
        auto deck = filled(groups);
        const int sideboard = deck->sideboardCount();
        QCOMPARE(deck->addLand(0, snow), DeckBuilder::LandResult::Added);
        toSideboard(*deck, snow ? "Snow-Covered Swamp" : "Swamp");
        QCOMPARE(deck->sideboardLines(), lines);
        // A free land was never part of the draft, so sending it to the sideboard raises that
        // count by one above its starting value, while the deck count returns to zero.
        QCOMPARE(deck->sideboardCount(), sideboard + 1);
        QCOMPARE(deck->deckCount(), 0);
    }

    void aBuilderNeverFilledStillTakesCardsBack()
    {
        // No setCards call has been made, so the sideboard lacks even its closing blank. Taking a
        // card back must cope with a list of no lines, and the card becomes the only one.
        DeckBuilder deck(clock_);
        deck.addLand(2, false);
        QCOMPARE(deck.moveToSideboard(0, {0}), 1);
        QCOMPARE(deck.sideboardLines(), QStringList{"Forest"});
    }

    void saveIsAllowedFromTheFortiethCard()
    {
        QStringList black;
        for (int i = 0; i < 40; ++i)
            black.append(QStringLiteral("Imp %1").arg(i));
        // The joined names need one more bar at the end, since a bar closes each name rather than
        // separating two; without it the helper would count 39 cards.
        auto deck = filled({black.join('|') + '|'});
        QSignalSpy allowed(deck.get(), &DeckBuilder::saveAllowedChanged);
        for (int i = 0; i < 39; ++i)
            toDeck(*deck, black.at(i));
        QVERIFY(!deck->saveAllowed());
        QVERIFY(allowed.isEmpty());
        toDeck(*deck, black.at(39));
        QVERIFY(deck->saveAllowed());
        toSideboard(*deck, black.at(0));
        QVERIFY(!deck->saveAllowed());
        toDeck(*deck, black.at(0));
        QVERIFY(deck->saveAllowed());
        // The signal reports changes, not moves: true at the 40th card, false when one goes back,
        // and true again on its return. The 39 moves before that stay silent.
        QCOMPARE(allowed.count(), 3);
        QCOMPARE(allowed.at(1).at(0).toBool(), false);
        QCOMPARE(deck->deckCount(), 40);
        QCOMPARE(deck->sideboardCount(), 0);
    }

    void aHundredFreeLandsThenNoMore()
    {
        DeckBuilder deck(clock_);
        QSignalSpy exhausted(&deck, &DeckBuilder::landsExhausted);
        // The presses run through the five lands in turn, twenty of each, so the limit covers all
        // of them together and not each kind.
        for (int i = 0; i < 100; ++i)
            QCOMPARE(deck.addLand(i % 5, false), DeckBuilder::LandResult::Added);
        QCOMPARE(deck.deckCount(), 100);
        // Lands moved back give no presses back.
        QCOMPARE(deck.moveToSideboard(0, {0, 1, 2}), 3);
        // The first press beyond the limit answers NoMoreLand and sends the signal; later ones are
        // merely refused, so the player is told once. The deck holds 97 cards by then, which shows
        // that the limit counts presses and not lands in the deck.
        QCOMPARE(deck.addLand(1, false), DeckBuilder::LandResult::NoMoreLand);
        QCOMPARE(exhausted.count(), 1);
        QVERIFY(!deck.landsAvailable());
        QCOMPARE(deck.addLand(1, false), DeckBuilder::LandResult::Refused);
        QCOMPARE(exhausted.count(), 1);
        QCOMPARE(deck.deckCount(), 97);
        QCOMPARE(deck.freeLandCount(), 100);
    }

    void landNames_data()
    {
        QTest::addColumn<int>("land");
        QTest::addColumn<bool>("snow");
        QTest::addColumn<QString>("name");
        // The index follows the colour order of the groups except that white comes fourth and red
        // third: 0 Swamp, 1 Island, 2 Forest, 3 Mountain, 4 Plains. Snow puts "Snow-Covered " in
        // front.
        QTest::newRow("swamp") << 0 << false << "Swamp";
        QTest::newRow("island") << 1 << false << "Island";
        QTest::newRow("snow island") << 1 << true << "Snow-Covered Island";
        QTest::newRow("forest") << 2 << false << "Forest";
        QTest::newRow("mountain") << 3 << false << "Mountain";
        QTest::newRow("snow plains") << 4 << true << "Snow-Covered Plains";
    }
    void landNames()
    {
        QFETCH(int, land);
        QFETCH(bool, snow);
        QFETCH(QString, name);
        DeckBuilder deck(clock_);
        deck.addLand(land, snow);
        QCOMPARE(deck.deckLines(), QStringList{name});
    }

    void lookUps_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("looked");
        QTest::newRow("card") << "Bog Imp" << true;
        // Only the five plain names are held back as basic lands; a snow-covered one can be looked
        // up like any other card.
        QTest::newRow("snow-covered swamp") << "Snow-Covered Swamp" << true;
        QTest::newRow("swamp") << "Swamp" << false;
        QTest::newRow("plains") << "Plains" << false;
        QTest::newRow("header") << "---RED---" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("empty") << "" << false;
    }
    void lookUps()
    {
        QFETCH(QString, line);
        QFETCH(bool, looked);
        QCOMPARE(DeckBuilder::canLookUp(line), looked);
    }
};

QTEST_GUILESS_MAIN(TestDeckBuilder)
#include "tst_deckbuilder.moc"
