#pragma once

#include "core/draft/PickChoice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class QTemporaryDir;
class Session;

class DraftClient;

// One headless player: a session of its own whose client connects like any other and takes a
// card whenever a pick is expected. Its choice is the one the server makes for a seat whose
// player is away (PickChoice): the card rated best, else the rare, then the colours it holds most. In a Rochester draft
// it picks on its own turn, answers each review at once (or, at a human pace, when the review
// countdown runs out, as a player's would) and confirms each finished pack.
class Bot : public QObject {
    Q_OBJECT
public:
    // Without a settings file the bot's store lives and dies with it, and so does its seat key;
    // with one, a bot started again finds the key its last run was given.
    Bot(const QString& name, const QString& host, quint16 port, int delayMs, QObject* parent = nullptr,
        const QString& settingsPath = QString());
    ~Bot() override;

    // A human pace lets each Rochester review run its full countdown before answering.
    void setHumanPace(bool human) { humanPace_ = human; }
    bool humanPace() const { return humanPace_; }
    // A bot that rejoins takes its seat back when it is offered (its connection was lost during
    // the draft, or it was started afresh while the draft runs), a few times in a row at most.
    void setRejoins(bool rejoins) { rejoins_ = rejoins; }
    // The table's ratings, which its choice weighs before rarity (none: rarity and colours).
    void setPickRatings(PickChoice::Ratings ratings) { ratings_ = std::move(ratings); }
    static constexpr int kRejoinAttempts = 3;
    // A bot told to keep trying goes on trying to rejoin for this long after the server was
    // lost (a host that is started again), a try every kRejoinPauseMs at least; 0: a few tries.
    void setRejoinFor(int ms) { rejoinForMs_ = ms; }
    static constexpr int kRejoinPauseMs = 100;

    void start();
    QString name() const { return name_; }
    int picks() const { return picks_; }
    // The cards in its picked list: its own picks and those the table made for it while away.
    int cardsHeld();
    // The bot's own program, for tests that cut its connection, bring it back or save its deck.
    Session& session() { return *session_; }
    DraftClient& client();

    // After "OVER" the bot builds a deck, saves it in this folder and sends its code; without a
    // folder it builds none.
    void setDeckFolder(const QString& folder) { deckFolder_ = folder; }
    // Tells on standard output every pack it opens, every card it takes and every code it hears.
    void setRecording(bool on) { recording_ = on; }
    std::optional<qint32> code() const { return code_; }
    QString deckPath() const { return deckPath_; }

signals:
    // The connection is gone (closed by the server, or failed); ok is false on a failure.
    void finished(bool ok, const QString& why);
    // The deck is saved and its code sent.
    void deckSaved(const QString& path, qint32 code);

private:
    void pickSoon();
    void soon(void (Bot::*step)());
    void pick();
    void endReview();
    void confirmPause();
    bool rejoinSoon();
    void buildDeck();
    void record(const QString& what, const QString& text);

    QString name_;
    QString host_;
    quint16 port_;
    int delayMs_;
    int picks_ = 0;
    QString deckFolder_;
    bool recording_ = false;
    bool freshPack_ = false;
    QString round_;
    QStringList taken_;  // the entries picked, in order
    std::optional<qint32> code_;
    QString deckPath_;
    bool humanPace_ = false;
    bool rejoins_ = false;
    int rejoinAttempts_ = 0;
    int rejoinForMs_ = 0;
    QElapsedTimer lostFor_;
    QList<void (Bot::*)()> due_;  // steps asked for by the read being handled, in order
    PickChoice::Ratings ratings_;
    std::unique_ptr<QTemporaryDir> store_;
    std::unique_ptr<Session> session_;
};
