#include "Bot.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PackOnDisplay.h"
#include "core/client/PickedCards.h"
#include "core/draft/PickChoice.h"
#include "core/client/RochesterPicking.h"
#include "core/deck/DeckBuilder.h"

#include "BotDeck.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

Bot::Bot(const QString& name, const QString& host, quint16 port, int delayMs, QObject* parent,
         const QString& settingsPath)
    : QObject(parent), name_(name), host_(host), port_(port), delayMs_(delayMs)
{
    // A bot never touches the user's settings: its store is the one it was given, or one that
    // lives and dies with it.
    Session::Options options;
    if (settingsPath.isEmpty()) {
        store_ = std::make_unique<QTemporaryDir>();
        options.settingsPath = store_->filePath(QStringLiteral("bot.ini"));
    } else {
        options.settingsPath = settingsPath;
    }
    session_ = std::make_unique<Session>(std::move(options));

    DraftClient& client = session_->client();
    // A throwaway store would not outlive a crash, so writing the seat key there at the join
    // (two waits for the disk while the draft may be starting) would serve nothing.
    if (store_)
        client.setKeyStore(nullptr);
    connect(&client.pack(), &PackOnDisplay::pickOpenChanged, this, [this](bool enabled) {
        if (enabled)
            pickSoon();
    });
    connect(&client.table(), &TableModel::roundChanged, this, [this](const QString& round) {
        round_ = round;
        freshPack_ = true;
    });
    connect(&client, &DraftClient::packReceived, this, [this](const QString& pack) {
        if (freshPack_)
            record(QStringLiteral("opened ") + round_, pack);
        freshPack_ = false;
    });
    connect(&client.picked(), &PickedCards::cardDrafted, this, [this](const QString& entry) {
        taken_.append(entry);
        record(QStringLiteral("picked"), entry);
    });
    // Coming back, the server's record of the seat's picks replaces the bot's own.
    connect(&client.picked(), &PickedCards::cleared, this, [this] {
        taken_.clear();
        record(QStringLiteral("picks cleared"), QString());
    });
    connect(&client.table(), &TableModel::codeAnnounced, this, [this](int index, const QString& code) {
        record(QStringLiteral("code %1").arg(index + 1), code);
    });
    connect(&client, &DraftClient::draftOver, this, [this] {
        // Out of the handler of "OVER": the deck builder has every group by then.
        if (!deckFolder_.isEmpty())
            QTimer::singleShot(0, this, &Bot::buildDeck);
    });
    // A Rochester review ends on its own countdown; a bot that need not look answers it at once.
    connect(&client, &DraftClient::reviewStarted, this, [this] {
        if (!humanPace_)
            soon(&Bot::endReview);
    });
    connect(&client, &DraftClient::packFinished, this, [this] { soon(&Bot::confirmPause); });
    connect(&client, &DraftClient::seatRegained, this, [this] { rejoinAttempts_ = 0; });
    ClientLink& link = client.link();
    // What the messages of one read asked for is done once they are all handled, in the same
    // turn of the event loop: whatever it sends leaves in one write.
    connect(&link, &ClientLink::messagesHandled, this, [this] {
        while (!due_.isEmpty())
            (this->*due_.takeFirst())();
    });
    // The client has decided whether it may rejoin before these reach the bot.
    // A server that stays gone through every try to rejoin is lost: the draft cannot end, so
    // the bot says so and ends as a failure.
    connect(&link, &ClientLink::serverClosed, this, [this] {
        if (rejoinSoon())
            return;
        if (rejoinAttempts_ > 0)
            emit finished(false, QStringLiteral("server lost (%1)").arg(ClientLink::kServerDisconnect));
        else
            emit finished(true, QStringLiteral("server closed"));
    });
    connect(&link, &ClientLink::closedOnCommand, this, [this] {
        if (!rejoinSoon())
            emit finished(true, ClientLink::kConnectionClosed);
    });
    connect(&link, &ClientLink::connectionError, this, [this](const QString& why) {
        if (!rejoinSoon())
            emit finished(false, rejoinAttempts_ > 0 ? QStringLiteral("server lost (%1)").arg(why) : why);
    });
}

Bot::~Bot() = default;

void Bot::start() { session_->client().startConnection(name_, host_, port_); }

DraftClient& Bot::client() { return session_->client(); }

int Bot::cardsHeld() { return int(client().picked().pickOrderLines().size()); }

bool Bot::rejoinSoon()
{
    if (!rejoins_ || !session_->client().canRejoin())
        return false;
    if (rejoinAttempts_ == 0)
        lostFor_.start();
    const bool keepTrying = rejoinForMs_ > 0 && lostFor_.elapsed() < rejoinForMs_;
    if (!keepTrying && rejoinAttempts_ >= kRejoinAttempts)
        return false;
    ++rejoinAttempts_;
    // Not from inside the handler that closed the link; a host starting again is given a moment.
    const int pause = rejoinForMs_ > 0 ? std::max(delayMs_, kRejoinPauseMs) : delayMs_;
    QTimer::singleShot(pause, this, [this] { session_->client().rejoin(); });
    return true;
}

void Bot::pickSoon() { soon(&Bot::pick); }

void Bot::soon(void (Bot::*step)())
{
    // Never from inside the message handler that asked for it: after the read's last message
    // when there is no delay, otherwise on a timer.
    if (delayMs_ == 0 && session_->client().link().handlingMessages()) {
        if (!due_.contains(step))
            due_.append(step);
        return;
    }
    QTimer::singleShot(delayMs_, this, step);
}

void Bot::confirmPause() { session_->client().rochester().confirmPause(); }

void Bot::pick()
{
    DraftClient& client = session_->client();
    PackOnDisplay& pack = client.pack();
    if (!pack.pickOpen() || pack.rowCount() == 0)
        return;
    pack.setSelectedRow(PickChoice::chooseByCounts(pack.entries(), client.picked().groupCounts(), ratings_));
    client.MakePick(false);
    ++picks_;
}

void Bot::endReview()
{
    RochesterPicking& rochester = session_->client().rochester();
    while (rochester.tmrReview().isActive())
        rochester.reviewTick();
}

void Bot::buildDeck()
{
    DeckBuilder& builder = session_->deckBuilder();
    if (builder.isSaved())
        return;
    if (!BotDeck::apply(BotDeck::plan(taken_), builder) || !builder.saveAllowed()) {
        emit finished(false, QStringLiteral("could not build a deck of %1 cards").arg(DeckBuilder::kDeckMinimum));
        return;
    }
    const QString path = QDir(deckFolder_).filePath(BotDeck::fileName(name_));
    const DeckBuilder::SaveResult result = builder.SaveFile(path);
    if (!result.saved) {
        emit finished(false, QStringLiteral("could not save %1: %2").arg(path, result.error));
        return;
    }
    code_ = result.code;
    deckPath_ = path;
    emit deckSaved(path, result.code);
}

void Bot::record(const QString& what, const QString& text)
{
    if (!recording_)
        return;
    QTextStream out(stdout);
    out << name_ << ": " << what << " " << text << "\n";
}
