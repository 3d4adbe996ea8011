#pragma once

#include <QSize>
#include <QWidget>

#include <optional>

class ChatLog;
class Desktop;
class QLineEdit;
class QListWidget;

// frmMessage: the chat lines and server notices, the names of the connected players, and the
// input box whose lines go to the server. It shows the session's ChatLog.
class ChatWindow : public QWidget {
    Q_OBJECT
public:
    // The layout works on the window's outer size in twips; the frame takes this much of it.
    static constexpr int kFrameWidth = 120;
    static constexpr int kFrameHeight = 405;
    static constexpr int kMinWidth = 5895;
    static constexpr int kMinHeight = 2385;

    explicit ChatWindow(Desktop& desktop);

    // Shows the window and appends one chat line.
    void Receive(const QString& text);

    QSize outerSizeTwips() const;
    void setOuterSizeTwips(int width, int height);

    void savePlacement();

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
    // The twips to write for one part of the size that now stands at `twips` (outer, from pixels).
    static double savedPart(const std::optional<double>& stored, int frame, int twips);
    void layOut();
    void showLines();
    void sendTyped();

    Desktop& desktop_;
    ChatLog& chat_;
    // Closing the window (allowed only after the draft) starts it afresh at its next line.
    bool startAfresh_ = false;
    // The size as read from the store at the last restore, width then height.
    std::optional<double> storedWidth_;
    std::optional<double> storedHeight_;
};
