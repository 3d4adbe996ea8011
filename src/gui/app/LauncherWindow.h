#pragma once

#include <QWidget>

class Desktop;
class QPushButton;

// frmMain: the three ways into the program. It hides for good after either big button.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    explicit LauncherWindow(Desktop& desktop);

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

    Desktop& desktop_;
};
