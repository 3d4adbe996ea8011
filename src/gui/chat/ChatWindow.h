#pragma once

#include "gui/base/Desk.h"

#include <QSize>
#include <QFont>
#include <QWidget>

class ChatLog;
class QLineEdit;
class QListWidget;
class Settings;

// frmMessage: the chat lines and server notices, the names of the connected players, and the
// input box whose lines go to the server. It shows the session's ChatLog.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Chat;

    // The layout works on the window's outer size in twips.
    static constexpr int kMinWidth = 5895;
    static constexpr int kMinHeight = 2385;

    explicit ChatWindow(Desk& desktop);

    // Shows the window and appends one chat line.
    void Receive(const QString& text);

    QSize outerSizeTwips() const;
    void setOuterSizeTwips(int width, int height);

    void savePlacement();
    // In place of savePlacement() when the window was never made.
    static void keepStoredPlacement(Settings& settings);

private:
    // The controls; tests find them by their object names.
    QLineEdit* txtSend;
    QListWidget* lstMessage;
    QListWidget* lstNames;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void restorePlacement();
    void layOut();
    void showLines();
    QFont messageFont_;  // the chat list's font as designed, before any fitting
    void sendTyped();

    Desk& desktop_;
    ChatLog& chat_;
    // Closing the window (allowed only after the draft) starts it afresh at its next line.
    bool startAfresh_ = false;
};
