/*
 * Owns the core objects of one program run and links them by signals, so that chat, draft
 * information and deck building follow what the draft client reports. Settings, random source,
 * clock, draft information, chat log and deck builder exist from construction on, while the server
 * and the client are made by the first call that asks for them and then kept. The signal wiring is
 * done inside the first client() call, so until then neither the chat log nor the deck builder is
 * linked to a client.
 */
#include "core/Session.h"

#include "core/protocol/ColourGroups.h"
#include "core/chat/ChatLog.h"
#include "core/client/DraftClient.h"
#include "core/client/FreeRow.h"
#include "core/deck/DeckBuilder.h"
#include "core/protocol/TcpConnection.h"
#include "core/table/DraftInfo.h"
#include "core/server/DraftServer.h"
#include "core/server/TcpListener.h"
#include "core/shell/Random.h"
#include "core/shell/Settings.h"

// Defined here, where Options is complete: its default member initializers need that.
Session::Session() : Session(Options{}) {}

// The random source and the clock are moved out of options_, which leaves those two null there;
// the socket factories stay in it for later calls. Members initialize in the order the header
// declares them, so options_ comes first and clock_ is ready when the deck builder takes a
// reference to it.
Session::Session(Options options)
    : options_(std::move(options)),
      settings_(std::make_unique<Settings>(options_.settingsPath)),
      random_(options_.random ? std::move(options_.random) : std::make_unique<Random>()),
      clock_(options_.clock ? std::move(options_.clock) : std::make_unique<Clock>()),
      draftInfo_(std::make_unique<DraftInfo>()),
      chatLog_(std::make_unique<ChatLog>()),
      deckBuilder_(std::make_unique<DeckBuilder>(*clock_))
{
}

// Defined here because the header only forward-declares most of the owned types. Members go in
// reverse order of declaration: the client before the deck builder and chat log it is wired to,
// the server before the draft information, clock, random source and settings it was given.
Session::~Session() = default;

Settings& Session::settings() { return *settings_; }
Random& Session::random() { return *random_; }
const Clock& Session::clock() const { return *clock_; }
DraftInfo& Session::draftInfo() { return *draftInfo_; }

DraftServer& Session::server()
{
    if (!server_)
    {
        server_ = std::make_unique<DraftServer>(*settings_, *draftInfo_, makeListener(), *random_);
        // The draft logs carry the same moment as the deck files.
        server_->logs().setClock(clock_.get());
    }
    return *server_;
}

bool Session::hasServer() const { return server_ != nullptr; }
ChatLog& Session::chatLog() { return *chatLog_; }
DeckBuilder& Session::deckBuilder() { return *deckBuilder_; }
bool Session::hasClient() const { return client_ != nullptr; }

DraftClient& Session::client()
{
    // The early return also guards the wiring below: connecting twice would deliver each signal
    // twice.
    if (client_)
        return *client_;
    client_ = std::make_unique<DraftClient>(makeConnection(), *random_);
    DraftClient* c = client_.get();
    c->setKeyStore(settings_.get());
    ChatLog* chat = chatLog_.get();
    DraftInfo* info = draftInfo_.get();
    DeckBuilder* deck = deckBuilder_.get();

    const TableModel* table = &c->table();
    const PickedCards* picked = &c->picked();

    // Typed chat lines carry the player's name as the client knows it at that moment.
    chat->setPlayerName(c->clientName());
    connect(&c->link(), &ClientLink::clientNameChanged, chat, &ChatLog::setPlayerName);
    connect(&c->link(), &ClientLink::closedOnCommand, chat, &ChatLog::disableInput);
    connect(c, &DraftClient::chatLine, chat, &ChatLog::Receive);
    connect(c, &DraftClient::seatRegained, chat, &ChatLog::enableInput);
    connect(chat, &ChatLog::sendRequested, c, &DraftClient::Send);

    // The chat's name list and the draft information show the table's players by slot.
    connect(table, &TableModel::playerNamed, this, [chat, info](int i, const QString& name) {
        chat->setNameRow(i, name);
        info->setName(i, name);
    });
    // A freed slot must lose its address too, which the naming handler above never touches.
    connect(table, &TableModel::playerDropped, this, [chat, info](int i) {
        chat->setNameRow(i, FreeRow::kText);
        info->setName(i, FreeRow::kText);
        info->setAddress(i, FreeRow::kText);
    });
    connect(table, &TableModel::addressAnnounced, info, &DraftInfo::setAddress);
    connect(table, &TableModel::codeAnnounced, info, &DraftInfo::setCode);

    connect(table, &TableModel::packSetAnnounced, deck, &DeckBuilder::setPack);
    connect(table, &TableModel::snowAnnounced, deck, &DeckBuilder::enableSnow);
    connect(picked, &PickedCards::cardDrafted, deck, [deck] { deck->incrementSideboardCount(); });
    connect(picked, &PickedCards::cleared, deck, &DeckBuilder::clearSideboardCount);
    // Wired before any window hears of the end: the deck builder has every group when it shows.
    connect(c, &DraftClient::draftOver, deck, [deck, picked] {
        for (int group = 0; group < ColourGroups::kCount; ++group)
            deck->setCards(group, picked->pickedGroup(group));
    });
    connect(deck, &DeckBuilder::sendRequested, c, &DraftClient::Send);
    connect(c, &DraftClient::newDraftBegun, deck, &DeckBuilder::startAfresh);
    return *c;
}

std::unique_ptr<Listener> Session::makeListener() const
{
    // An empty std::function tests false, which selects the real TCP listener. Each call makes a
    // new object that the caller owns.
    if (options_.makeListener)
        return options_.makeListener();
    return std::make_unique<TcpListener>();
}

std::unique_ptr<Connection> Session::makeConnection() const
{
    if (options_.makeConnection)
        return options_.makeConnection();
    return std::make_unique<TcpConnection>();
}

void Session::closeAll()
{
    // Tests the pointers instead of calling server() and client(), which would create the missing
    // object just to close it.
    if (server_)
        server_->closeAll();
    if (client_)
        client_->closeConnection();
}
