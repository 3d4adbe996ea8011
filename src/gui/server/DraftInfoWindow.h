#pragma once

#include <QWidget>


class Desktop;
class QLabel;
class QListWidget;

// frmSecurity: who takes part in the draft. Row i of the three lists is the player in slot
// index i: name, address and the security code of the saved deck. The rows come from the
// session's DraftInfo, which the server and the host's own client both write.
class DraftInfoWindow : public QWidget {
    Q_OBJECT
public:
    static const QString kCaption;  // "Draft Information"

    explicit DraftInfoWindow(Desktop& desktop);
    ~DraftInfoWindow() override;

    void savePlacement();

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

    Desktop& desktop_;
    bool stepping_ = false;
};
