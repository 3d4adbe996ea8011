#pragma once

#include "gui/base/Desk.h"

#include <QWidget>


class QLabel;
class QListWidget;
class Settings;

// frmSecurity: who takes part in the draft. Row i of the three lists is the player in slot
// index i: name, address and the security code of the saved deck. The rows come from the
// session's DraftInfo, which the server and the host's own client both write.
class DraftInfoWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::DraftInfo;

    static const QString kCaption;  // "Draft Information"

    explicit DraftInfoWindow(Desk& desktop);
    ~DraftInfoWindow() override;

    void savePlacement();
    // In place of savePlacement() when the window was never made.
    static void keepStoredPlacement(Settings& settings);

private:
    // The controls; tests find them by their object names.
    QLabel* lblName;
    QListWidget* lstNames;
    QLabel* lblIP;
    QListWidget* lstIP;
    QLabel* lblCode;
    QListWidget* lstCode;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void keepInStep(QListWidget* source, int row);
    void copyAddress();
    QListWidget* column(int c) const;

    Desk& desktop_;
    bool stepping_ = false;
};
