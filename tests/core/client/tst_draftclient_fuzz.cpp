#include "SeededDraws.h"
#include "ClientSession.h"

#include "core/client/PackOnDisplay.h"
#include "core/client/RochesterPicking.h"
#include "core/deck/DeckBuilder.h"
#include "core/protocol/Wire.h"

#include <QRandomGenerator>
#include <QTest>

// Seeded, bounded streams of bytes and of framed server messages (every command, at any
// moment, payloads of any form) into a connected client, with the player's own moves and
// timer ticks between them: no crash, no hang, and the client only ever says what a client
// may say, passing on no card it was not given.
class TestDraftClientFuzz : public QObject {
    Q_OBJECT

    SeededDraws draws;
    QRandomGenerator& rng = draws.rng;
    int below(int n) { return draws.below(n); }
    bool chance(int percent) { return draws.chance(percent); }
    QString randomText(int maxLength) { return draws.text(maxLength); }
    QString randomPack()
    {
        QStringList entries;
        const int n = below(17);
        for (int i = 0; i < n; ++i)
            entries.append(QString(QLatin1Char("BUGRWAMLX"[below(9)])) + QStringLiteral("Card %1").arg(below(30)));
        return Wire::packText(entries);
    }
    QString randomPayload()
    {
        switch (below(9)) {
        case 0: return QString();
        case 7: return QStringLiteral("B");
        case 1: return QString::number(below(20) - 5);
        case 2: return randomText(3000);
        case 3: return randomPack();
        case 4: return QString::number(below(10)) + QString::number(below(10));
        case 5: return QString::number(below(9)) + randomText(10);
        case 6: return QStringLiteral("R") + QString::number(below(2)) + QString::number(below(40));
        default: return randomText(20);
        }
    }

    static const QStringList& serverCommands()
    {
        static const QStringList commands{"HELO", "NAME", "ADDR", "SEAT", "PAKS", "INFO", "ROUN", "BOOS", "BSTA",
                                          "TURN", "RPCK", "REVW", "RPAU", "RSTA", "OVER", "CODE", "MESG", "STAT",
                                          "DROP", "PING", "PONG", "TEST", "SNOW", "BACK", "PICK", "XXXX"};
        return commands;
    }
    static const QStringList& clientCommands()
    {
        static const QStringList commands{"VERS", "NAME", "CARD", "BPCK", "RAND", "RPCK", "RPOK", "RROK",
                                          "PING", "PONG", "MESG", "DROP", "TEST", "CODE", "BACK", "PICK",
                                          "CAPS", "BSEL"};
        return commands;
    }

private slots:
    void survivesAndSpeaksOnlyAsAClient_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void survivesAndSpeaksOnlyAsAClient()
    {
        QFETCH(quint32, seed);
        rng.seed(seed);
        ClientSession s;
        s.greetAs(1 + below(8));
        DraftClient& client = s.client();
        QStringList given;  // every entry of every pack the client was shown
        int picks = 0;
        QObject::connect(&client.picked(), &PickedCards::cardDrafted, &client, [&](const QString& entry) {
            ++picks;
            QVERIFY2(given.contains(entry), qPrintable(QStringLiteral("took a card it was never shown: ") + entry));
        });
        // A new draft after an end starts the count afresh, as it starts the sideboard afresh.
        QObject::connect(&client, &DraftClient::newDraftBegun, &client, [&] { picks = 0; });
        QObject::connect(&client, &DraftClient::packReceived, &client,
                         [&](const QString& pack) { given += Wire::packEntries(pack); });

        constexpr int kSteps = 3000;
        for (int step = 0; step < kSteps && !QTest::currentTestFailed(); ++step) {
            const int action = below(100);
            if (action < 10) {
                QByteArray bytes;
                const int n = below(300);
                for (int i = 0; i < n; ++i)
                    bytes.append(char(below(256)));
                s.link().deliver(bytes);
            } else if (action < 70) {
                QString message = serverCommands().at(below(int(serverCommands().size()))) + randomPayload();
                message.remove(QLatin1Char('~'));
                // The server's record of a returning seat's picks is the server's word.
                if (message.startsWith(QLatin1String("PICK")))
                    given.append(message.mid(4).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
                s.deliver(message + QLatin1Char('~'));
            } else if (action < 80) {
                client.pack().setSelectedRow(below(18) - 1);
                client.MakePick(chance(50));
            } else if (action < 85) {
                client.rochester().MakePick(chance(50));
            } else if (action < 90) {
                client.rochester().reviewTick();
                client.rochester().pickTick();
            } else if (action < 93) {
                client.rochester().confirmPause();
            } else if (action < 96) {
                client.link().miscTick();
            } else if (chance(20)) {
                // Now and then the line comes back up, as after a reconnect.
                s.link().open();
            }

            // Whatever it wrote is whole messages of a client's commands.
            const QString written = s.link().take();
            if (!written.isEmpty()) {
                QVERIFY2(written.endsWith(QLatin1Char('~')), qPrintable(written.right(40)));
                for (const QString& message : written.split(QLatin1Char('~'), Qt::SkipEmptyParts)) {
                    QVERIFY2(clientCommands().contains(message.left(4)), qPrintable(message.left(40)));
                    // A pass hands on only cards the client was dealt.
                    if (message.startsWith(QLatin1String("BPCK"))) {
                        for (const QString& entry : Wire::packEntries(message.mid(4)))
                            QVERIFY2(given.contains(entry), qPrintable(entry));
                    }
                }
            }
        }
        // Every pick reached the deck builder's sideboard.
        QCOMPARE(s.session->deckBuilder().sideboardCount() + s.session->deckBuilder().deckCount(), picks);
    }
};

QTEST_GUILESS_MAIN(TestDraftClientFuzz)
#include "tst_draftclient_fuzz.moc"
