#include "Bot.h"

#include "core/Session.h"
#include "core/client/DraftClient.h"
#include "core/client/PackDisplay.h"
#include "core/client/PickedCards.h"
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
    ClientLink& link = client.link();
    connect(&link, &ClientLink::serverClosed, this, [this] { emit finished(true, QStringLiteral("server closed")); });
    connect(&link, &ClientLink::closedOnCommand, this, [this] { emit finished(true, ClientLink::kConnectionClosed); });
    connect(&link, &ClientLink::connectionError, this, [this](const QString& why) { emit finished(false, why); });
}

Bot::~Bot() = default;

void Bot::start() { session_->client().startConnection(name_, host_, port_); }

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
    client.booster().setSelectedRow(chooseRow());
    client.MakePick(false);
    ++picks_;
}

void Bot::endReview()
{
    RochesterPicking& rochester = session_->client().rochester();
    while (rochester.tmrReview().isActive())
        rochester.reviewTick();
}

int Bot::chooseRow() const
{
    const DraftClient& client = session_->client();
    const PackDisplay& pack = client.booster().pack();
    const QStringList groups = client.picked().pickedGroups();
    // Rares come first in a pack; among the rest, the colour already picked most wins.
    int best = 0;
    int bestScore = -1;
    for (int row = 0; row < pack.rowCount(); ++row) {
        // An entry the server sent without its colour letter has no colour to prefer.
        const QString entry = pack.entry(row);
        const int group = entry.isEmpty() ? -1 : PackDisplay::colourGroup(entry.at(0));
        const int already = group >= 0 && group < groups.size() ? int(groups.at(group).count(QLatin1Char('|'))) : 0;
        const int score = already * 2 + (row == 0 ? 3 : 0);
        if (score > bestScore) {
            best = row;
            bestScore = score;
        }
    }
    return best;
}
