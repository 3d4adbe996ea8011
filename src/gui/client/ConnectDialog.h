#pragma once

#include <QDialog>

#include <optional>

class Desktop;
class QLabel;
class QLineEdit;
class QPushButton;

// frmConnect: asks for the player's name, the server's address and port, and starts the
// draft client's connection. Closing it in any other way ends the program.
class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    static const QString kErrorTitle;        // "Error"
    static const QString kNameRequired;      // "Name required"
    static const QString kTildeReserved;     // "Character ~ reserved"
    static const QString kAddressRequired;   // "Server IP address required"
    static const QString kBadPort;           // "Bad port"

    explicit ConnectDialog(Desktop& desktop);

    // The port box as a port the socket takes: a whole 32-bit number from 1 to 65535.
    static std::optional<quint16> portOf(const QString& text);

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
    void showEvent(QShowEvent* event) override;

private:
    void connectClicked();

    Desktop& desktop_;
    bool filled_ = false;
};
