#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

class AboutBox;
class CardWindow;
class ClientWindow;
class Prompter;
class ServerWindow;
class Session;

// The names of windows that another part's close rule asks about.
namespace WindowNames {
inline const QString kDeckBuilder = QStringLiteral("frmDeckBuild");
} // namespace WindowNames

// The one-per-process window registry. Every window exists at most once: it is created the
// first time anything asks for it (its constructor takes the Desktop), kept while hidden, and
// owned here until the program ends. The program ends only through endProgram(). The signals
// between windows of different parts are wired here, as each window is made, so that no two
// parts of the gui include each other.
class Desktop : public QObject {
    Q_OBJECT
public:
    Desktop(Session& session, Prompter& prompter);
    ~Desktop() override;

    Session& session() { return session_; }
    Prompter& prompter() { return prompter_; }

    template <class W>
    W& get()
    {
        if (W* w = existing<W>())
            return *w;
        auto window = std::make_unique<W>(*this);
        W& ref = *window;
        windows_.emplace_back(std::type_index(typeid(W)), std::move(window));
        wire(ref);
        keepTextsWhole(ref);
        return ref;
    }

    template <class W>
    W* existing() const
    {
        for (const auto& [type, window] : windows_) {
            if (type == std::type_index(typeid(W)))
                return static_cast<W*>(window.get());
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
    // The same, for a window known by its name (frmServer, frmClient, ...): for the close
    // rules of windows that live in another part of the gui.
    bool isShowing(QStringView windowName) const
    {
        for (const auto& entry : windows_) {
            if (entry.second->objectName() == windowName)
                return entry.second->isVisible();
        }
        return false;
    }

    // Records the placement of the server, client, chat and draft information windows, in
    // that order, creating (not showing) any that does not exist yet.
    void saveForms();
    // Closes every window and socket; emits programEnded() once.
    void endProgram(bool savePlacements);
    bool hasEnded() const { return ended_; }

signals:
    void programEnded();
    // A web address to show in the desktop's browser; the program connects the desktop's
    // "open" action, tests listen instead.
    void urlOpenRequested(const QUrl& url);

private:
    // The signals between windows of different parts, connected once as each is made.
    void wire(QWidget&) {}
    void wire(ClientWindow& client);
    void wire(CardWindow& card);
    void wire(ServerWindow& window);
    void wire(AboutBox& box);
    // Every caption of a window shows whole in the program's face, and no list scrolls sideways.
    void keepTextsWhole(QWidget& window);

    Session& session_;
    Prompter& prompter_;
    std::vector<std::pair<std::type_index, std::unique_ptr<QWidget>>> windows_;
    bool ended_ = false;
};
