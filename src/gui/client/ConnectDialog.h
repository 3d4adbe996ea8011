#pragma once

#include "gui/base/Desk.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// frmConnect: asks for the player's name, the server's address and port, and starts the
// draft client's connection. Closing it in any other way ends the program.
class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Connect;

    static constexpr int kNameTypingLimit = 12;
    static constexpr int kAddressTypingLimit = 15;

    explicit ConnectDialog(Desk& desktop);

    // Back after the server refused the name as taken: shown with the name selected.
    void askForAnotherName();

private:
    // The controls; tests find them by their object names.
    QLabel* lblNameQ;
    QLineEdit* txtName;
    QLabel* lblIPQ;
    QLineEdit* txtIP;
    QLabel* lblPortQ;
    QLineEdit* txtPort;
    QPushButton* cmdConnect;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectClicked();

    Desk& desktop_;
    bool filled_ = false;
};
