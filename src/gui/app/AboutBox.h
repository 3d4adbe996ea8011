#pragma once

#include <QDialog>
#include <QUrl>

class Desktop;
class QLabel;

// frmInfo: name, version, trademark notice, credits and home page. A press anywhere hides it,
// except on the address, which opens the page and leaves the box open.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(Desktop& desktop);

    static QString homePage();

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
    Desktop& desktop_;
};
