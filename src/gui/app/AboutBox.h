#pragma once

#include "gui/base/Desk.h"

#include <QDialog>
#include <QUrl>

class QLabel;

// frmInfo: name, version, trademark notice, credits and home page. A press anywhere hides it,
// except on the address, which opens the page and leaves the box open.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::About;

    explicit AboutBox(Desk& desktop);

    static QString homePage();

private:
    // The controls; tests find them by their object names.
    QLabel* lblQuillmoor;
    QLabel* lblVersion;
    QLabel* Label1;  // the trademark notice
    QLabel* lblStuff;
    QLabel* lblHomePage;
    QLabel* Label2;

signals:
    // The address was pressed: the desktop shows the page.
    void homePageRequested(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Desk& desktop_;
};
