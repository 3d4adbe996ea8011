/*
 * Keeps the program's windows in one list, oldest first, and makes a window the first time
 * window() or show() asks for it. The lookups by id and hide() make nothing. endProgram() closes
 * the session and hides the windows, but they are destroyed only with the Desktop.
 */
#include "gui/app/Desktop.h"

#include "core/Session.h"
#include "core/shell/Settings.h"
#include "core/shell/Titles.h"
#include "gui/app/AboutBox.h"
#include "gui/app/LauncherWindow.h"
#include "gui/base/CaptionFit.h"
#include "gui/base/Prompter.h"
#include "gui/cards/CardWindow.h"
#include "gui/chat/ChatWindow.h"
#include "gui/client/ClientWindow.h"
#include "gui/client/ConnectDialog.h"
#include "gui/deck/DeckBuilderWindow.h"
#include "gui/deck/SaveDialog.h"
#include "gui/server/DraftInfoWindow.h"
#include "gui/server/SeatFixingWindow.h"
#include "gui/server/ServerWindow.h"

#include <QApplication>
#include <QDir>

const QString Desktop::kSettingsNotSaved = QStringLiteral("Settings could not be saved");

Desktop::Desktop(Session& session, Prompter& prompter) : session_(session), prompter_(prompter)
{
    // Runs while the list is still empty, so the windows made later start with the program's font.
    CaptionFit::install();
    // The store reports a run of failures once; the player hears of it, before the next start
    // finds the options and window places gone.
    connect(&session_.settings(), &Settings::writeFailed, this, [this](const QString& path, const QString& reason) {
        prompter_.warn(QApplication::activeWindow(), Titles::kProgram,
                       kSettingsNotSaved + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
    });
}

// Popping one at a time fixes the order, which std::vector's own destructor leaves open.
Desktop::~Desktop()
{
    // Windows may refer to each other while they go; destroy the newest first.
    while (!windows_.empty())
        windows_.pop_back();
}

QWidget* Desktop::existing(WindowId id) const
{
    for (const Entry& entry : windows_) {
        if (entry.id == id)
            return entry.window.get();
    }
    return nullptr;
}

bool Desktop::exists(WindowId id) const { return existing(id) != nullptr; }

bool Desktop::isShowing(WindowId id) const
{
    const QWidget* w = existing(id);
    return w && w->isVisible();
}

void Desktop::show(WindowId id) { window(id).show(); }

void Desktop::hide(WindowId id)
{
    if (QWidget* w = existing(id))
        w->hide();
}

QWidget& Desktop::window(WindowId id)
{
    if (QWidget* w = existing(id))
        return *w;
    // existing(id) finds a window by its class's kId, so a new id needs a case here that names the
    // class with that same kId. An id without a case would run into Q_UNREACHABLE(), which is
    // undefined behaviour.
    switch (id) {
    case WindowId::Launcher: return get<LauncherWindow>();
    case WindowId::About: return get<AboutBox>();
    case WindowId::Server: return get<ServerWindow>();
    case WindowId::DraftInfo: return get<DraftInfoWindow>();
    case WindowId::SeatFixing: return get<SeatFixingWindow>();
    case WindowId::Connect: return get<ConnectDialog>();
    case WindowId::Client: return get<ClientWindow>();
    case WindowId::Card: return get<CardWindow>();
    case WindowId::Chat: return get<ChatWindow>();
    case WindowId::DeckBuilder: return get<DeckBuilderWindow>();
    case WindowId::Save: return get<SaveDialog>();
    }
    Q_UNREACHABLE();
}

namespace {
// A window made records where it stands; one never made keeps what the store holds.
template <class W>
void savePlacementOf(W* window, Settings& settings)
{
    // A null pointer still has its type, so W names the class whose static function is called.
    if (window)
        window->savePlacement();
    else
        W::keepStoredPlacement(settings);
}
} // namespace

void Desktop::saveForms()
{
    Settings& settings = session_.settings();
    savePlacementOf(existing<ServerWindow>(), settings);
    savePlacementOf(existing<ClientWindow>(), settings);
    savePlacementOf(existing<ChatWindow>(), settings);
    savePlacementOf(existing<DraftInfoWindow>(), settings);
}

void Desktop::endProgram(bool savePlacements)
{
    if (ended_)
        return;
    if (savePlacements)
        saveForms();
    // Set before the closing and hiding, so that a further call they might set off returns at once
    // and programEnded() goes out once.
    ended_ = true;
    session_.closeAll();
    // Hidden, not destroyed: the call can come from inside a window's own closeEvent(), as the
    // launcher's does.
    for (const Entry& entry : windows_)
        entry.window->hide();
    emit programEnded();
}

void Desktop::keepTextsWhole(QWidget& window) { CaptionFit::keepWhole(window); }
