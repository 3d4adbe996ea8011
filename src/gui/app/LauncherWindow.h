#pragma once

#include "gui/base/Desk.h"

#include <QWidget>

class QPushButton;

// frmMain: the three ways into the program. It hides for good after either big button.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Launcher;

    explicit LauncherWindow(Desk& desktop);

private:
    // The controls; tests find them by their object names.
    QPushButton* cmdClient;
    QPushButton* cmdServer;
    QPushButton* cmdAbout;
    QPushButton* cmdDummy;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openClient();
    void openServer();
    void openAbout();

    Desk& desktop_;
};
