#pragma once

#include <QWidget>

class Prompter;
class Session;

// Every window of the program, as the others know it.
enum class WindowId {
    Launcher,     // frmMain
    About,        // frmInfo
    Server,       // frmServer
    DraftInfo,    // frmSecurity
    SeatFixing,   // frmFixSeats
    Connect,      // frmConnect
    Client,       // frmClient
    Card,         // frmCard
    Chat,         // frmMessage
    DeckBuilder,  // frmDeckBuild
    Save,         // frmSave
};

// What a window may ask of the desktop: the session, the message boxes, the program's end, and
// the other windows by their id. A window knows no other window's class beyond its own folder;
// where one must act on another, it emits a signal the desktop connects.
class Desk {
public:
    virtual Session& session() = 0;
    virtual Prompter& prompter() = 0;

    // A window that was never made is not showing, and asking does not make it.
    virtual bool isShowing(WindowId id) const = 0;
    virtual bool exists(WindowId id) const = 0;
    // Shows the window, making it on first use.
    virtual void show(WindowId id) = 0;
    // Hides the window if it was ever made.
    virtual void hide(WindowId id) = 0;
    // The window, made on first use.
    virtual QWidget& window(WindowId id) = 0;

    // A window of the asker's own folder, made on first use.
    template <class W>
    W& get()
    {
        return dynamic_cast<W&>(window(W::kId));
    }

    virtual bool hasEnded() const = 0;
    // Closes every window and socket; the placements are written first when asked.
    virtual void endProgram(bool savePlacements) = 0;

protected:
    ~Desk() = default;
};
