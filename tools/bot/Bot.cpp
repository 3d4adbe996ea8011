#include "Bot.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PackDisplay.h"
#include "core/client/PickedCards.h"
#include "core/draft/PickChoice.h"
#include "core/client/RochesterPicking.h"

#include <QTemporaryDir>
#include <QTimer>

Bot::Bot(const QString& name, const QString& host, quint16 port, int delayMs, QObject* parent)
    : QObject(parent), name_(name), host_(host), port_(port), delayMs_(delayMs),
      store_(std::make_unique<QTemporaryDir>())
{
    // A bot never touches the user's settings: its store lives and dies with it.
    Session::Options options;
    options.settingsPath = store_->filePath(QStringLiteral("bot.ini"));
    session_ = std::make_unique<Session>(std::move(options));

    DraftClient& client = session_->client();
    connect(&client.booster(), &BoosterPicking::pickEnabledChanged, this, [this](bool enabled) {
        if (enabled)
            pickSoon();
    });
    // A Rochester review ends on its own countdown; a bot that need not look answers it at once.
    connect(&client, &DraftClient::reviewStarted, this, [this] {
        if (!humanPace_)
            QTimer::singleShot(delayMs_, this, &Bot::endReview);
    });
    connect(&client, &DraftClient::packFinished, this, [this] {
        QTimer::singleShot(delayMs_, this, [this] { session_->client().rochester().confirmPause(); });
    });
    connect(&client, &DraftClient::chatInputEnabled, this, [this] { rejoinAttempts_ = 0; });
    ClientLink& link = client.link();
    // The client has decided whether it may rejoin before these reach the bot.
    connect(&link, &ClientLink::serverClosed, this, [this] {
        if (!rejoinSoon())
            emit finished(true, QStringLiteral("server closed"));
    });
    connect(&link, &ClientLink::closedOnCommand, this, [this] {
        if (!rejoinSoon())
            emit finished(true, ClientLink::kConnectionClosed);
    });
    connect(&link, &ClientLink::connectionError, this, [this](const QString& why) {
        if (!rejoinSoon())
            emit finished(false, why);
    });
}

Bot::~Bot() = default;

void Bot::start() { session_->client().startConnection(name_, host_, port_); }

DraftClient& Bot::client() { return session_->client(); }

bool Bot::rejoinSoon()
{
    if (!rejoins_ || !session_->client().canRejoin() || rejoinAttempts_ >= kRejoinAttempts)
        return false;
    ++rejoinAttempts_;
    // Not from inside the handler that closed the link.
    QTimer::singleShot(delayMs_, this, [this] { session_->client().rejoin(); });
    return true;
}

void Bot::pickSoon()
{
    // Never pick from inside the message handler that dealt the pack.
    QTimer::singleShot(delayMs_, this, &Bot::pick);
}

void Bot::pick()
{
    DraftClient& client = session_->client();
    if (!client.booster().pickEnabled() || client.booster().pack().rowCount() == 0)
        return;
    client.booster().setSelectedRow(PickChoice::chooseByGroups(client.booster().packEntries(), client.picked().pickedGroups()));
    client.MakePick(false);
    ++picks_;
}

void Bot::endReview()
{
    RochesterPicking& rochester = session_->client().rochester();
    while (rochester.tmrReview().isActive())
        rochester.reviewTick();
}
