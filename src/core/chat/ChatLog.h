#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The chat of one player's program: the wrapped chat lines in a rolling buffer, the eight
// name rows (one per slot index) and the input's enabled state. Server notices and relayed
// chat arrive through Receive; typed lines leave through sendRequested, which the session
// hands to the draft client's Send.
class ChatLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialLineLimit = 8;
    static constexpr int kInitialWrapWidth = 32;

    static const QString kErrorTitle;     // "Error"
    static const QString kTildeReserved;  // "Character ~ reserved"

    enum class Outcome {
        Sent,      // the line went to sendRequested
        Reserved,  // the formatted line holds a "~": nothing sent, show kTildeReserved
        Ignored,   // input is disabled: nothing happens, the typed text stays
    };

    explicit ChatLog(QObject* parent = nullptr);

    // Appends one chat line, wrapped at the wrap width, dropping top lines beyond the limit.
    void Receive(const QString& text);
    const QStringList& lines() const { return lines_; }

    int lineLimit() const { return lineLimit_; }
    int wrapWidth() const { return wrapWidth_; }
    // New limits apply to later lines; older lines are not re-wrapped, only trimmed.
    void setLimits(int lineLimit, int wrapWidth);
    // The limits for a chat list of the given size in twips, rounded half to even.
    static int lineLimitFor(int listHeightTwips);
    static int wrapWidthFor(int listWidthTwips);

    const QStringList& names() const { return names_; }
    void setNameRow(int index, const QString& text);

    bool inputEnabled() const { return inputEnabled_; }
    // The server closed the connection: input stays disabled for the rest of the run, unless
    // the player takes a seat back (enableInput).
    void disableInput();
    void enableInput();

    // Whose name typed lines carry: the draft client's, as it stands when a line is sent.
    QString playerName() const { return playerName_; }
    void setPlayerName(const QString& name) { playerName_ = name; }

    // The line a player's typed text becomes: "*name rest" for "/me rest", else "<name> text".
    static QString formatLine(const QString& name, const QString& typed);
    // How a chat line begins: "<name> " for what a player says, "*name " for an action.
    static QString saidPrefix(const QString& name);
    static QString actedPrefix(const QString& name);
    // Typed text loses every CR, then every LF.
    static QString withoutLineBreaks(QString text);
    // Enter in the input box.
    Outcome submit(const QString& typed);

    // The chat window was closed for good: lines and limits are as at creation; the names of
    // the connected players stay.
    void reset();

signals:
    void showRequested();
    void linesChanged();
    void nameRowChanged(int index, const QString& text);
    void inputEnabledChanged(bool enabled);
    // A complete "MESG" message for the server.
    void sendRequested(const QString& message);

private:
    void appendLine(const QString& line);

    QStringList lines_;
    QStringList names_;
    int lineLimit_ = kInitialLineLimit;
    int wrapWidth_ = kInitialWrapWidth;
    bool inputEnabled_ = true;
    QString playerName_;
};
