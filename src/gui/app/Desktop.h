#pragma once

#include "gui/base/Desk.h"

#include <QObject>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <typeindex>
#include <vector>

class AboutBox;
class CardWindow;
class ChatWindow;
class ClientWindow;
class ConnectDialog;
class DeckBuilderWindow;
class DraftInfoWindow;
class SeatFixingWindow;
class ServerWindow;

// The one-per-process window registry. Every window exists at most once: it is created the
// first time anything asks for it (its constructor takes the Desk), kept while hidden, and
// owned here until the program ends. The program ends only through endProgram(). The signals
// between windows of different folders are connected here, as each window is made, so that
// no window knows another folder's window.
class Desktop : public QObject, public Desk {
    Q_OBJECT
public:
    // The box when the settings store cannot write its file, the path and reason below it.
    static const QString kSettingsNotSaved;  // "Settings could not be saved"

    Desktop(Session& session, Prompter& prompter);
    ~Desktop() override;

    Session& session() override { return session_; }
    Prompter& prompter() override { return prompter_; }

    template <class W>
    W& get()
    {
        if (W* w = existing<W>())
            return *w;
        auto window = std::make_unique<W>(static_cast<Desk&>(*this));
        W& ref = *window;
        windows_.push_back({std::type_index(typeid(W)), W::kId, std::move(window)});
        wire(ref);
        keepTextsWhole(ref);
        return ref;
    }

    template <class W>
    W* existing() const
    {
        for (const Entry& entry : windows_) {
            if (entry.type == std::type_index(typeid(W)))
                return static_cast<W*>(entry.window.get());
        }
        return nullptr;
    }

    // A window that was never created is not visible, and asking does not create it.
    template <class W>
    bool isShowing() const
    {
        const W* w = existing<W>();
        return w && w->isVisible();
    }

    bool isShowing(WindowId id) const override;
    bool exists(WindowId id) const override;
    void show(WindowId id) override;
    void hide(WindowId id) override;
    QWidget& window(WindowId id) override;

    // Records the placement of the server, client, chat and draft information windows, in
    // that order; a window never made writes back what the store holds, as it would have.
    void saveForms();
    // Closes every window and socket; emits programEnded() once.
    void endProgram(bool savePlacements) override;
    bool hasEnded() const override { return ended_; }

signals:
    void programEnded();
    // A web address to show in the desktop's browser; the program connects the desktop's
    // "open" action, tests listen instead.
    void urlOpenRequested(const QUrl& url);

private:
    struct Entry {
        std::type_index type;
        WindowId id;
        std::unique_ptr<QWidget> window;
    };
    QWidget* existing(WindowId id) const;

    // The signals between windows of different folders, connected once as each is made.
    void wire(QWidget&) {}
    void wire(ClientWindow& client);
    void wire(CardWindow& card);
    void placeCard(QPoint at);
    void wire(ServerWindow& window);
    void wire(DeckBuilderWindow& deck);
    void wire(AboutBox& box);
    // Every caption of a window shows whole in the program's face, and no list scrolls sideways.
    void keepTextsWhole(QWidget& window);

    Session& session_;
    Prompter& prompter_;
    std::vector<Entry> windows_;
    bool ended_ = false;
};
