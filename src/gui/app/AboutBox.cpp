/*
 * Builds a frameless modal box out of labels and closes it on a mouse click. The labels cover much
 * of the box, so their mouse events pass through eventFilter(), which picks by label between
 * hiding the box, emitting homePageRequested() and letting the event go on; presses on the bare
 * background reach mousePressEvent(). The box is hidden rather than destroyed, so the same one can
 * be shown again, and showEvent() centres it anew each time.
 */
#include "gui/app/AboutBox.h"

#include "core/shell/Version.h"

#include "gui/base/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#ifndef QUILLMOOR_HOME_PAGE
#define QUILLMOOR_HOME_PAGE "https://quillmoor.example/"
#endif

namespace {
const QColor kWhite(255, 255, 255);
const QColor kVersionRed(255, 0, 0);
const QColor kLinkBlue(0, 0, 255);
} // namespace

QString AboutBox::homePage() { return QStringLiteral(QUILLMOOR_HOME_PAGE); }

AboutBox::AboutBox(Desk& desktop) : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog), desktop_(desktop)
{
    setObjectName(QStringLiteral("frmInfo"));
    setModal(true);
    setFixedSize(Twips::size(3735, 2880));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWhite);
    setPalette(pal);
    setAutoFillBackground(true);

    // The QRect only carries left, top, width and height in twips to Twips::place().
    auto makeLabel = [this](const char* name, const QString& text, QRect twips, Qt::Alignment align) {
        auto* label = Twips::place<QLabel>(this, name, twips.left(), twips.top(), twips.width(), twips.height(), text);
        label->setAlignment(align);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->installEventFilter(this);
        return label;
    };

    lblQuillmoor = makeLabel("lblQuillmoor", QStringLiteral("Quillmoor"), QRect(120, 0, 1935, 495),
                             Qt::AlignLeft | Qt::AlignTop);
    QFont title(QStringLiteral("Arial"));
    title.setPointSizeF(21.75);
    title.setBold(true);
    lblQuillmoor->setFont(title);
    // A substitute for Arial may run wider; the title must not be cut.
    lblQuillmoor->resize(qMax(lblQuillmoor->width(), lblQuillmoor->sizeHint().width()), lblQuillmoor->height());

    lblVersion = makeLabel("lblVersion", QStringLiteral("Version ") + Version::kNumber, QRect(2400, 240, 1215, 255),
                           Qt::AlignRight | Qt::AlignTop);
    QFont version = font();
    version.setPointSizeF(8.25);
    version.setBold(true);
    lblVersion->setFont(version);
    lblVersion->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    Label1 = makeLabel("Label1",
                       QStringLiteral("Magic: the Gathering, all Magic artwork, and all card edition names and text "
                                      "are property of Wizards of the Coast, Inc. All copyrights and trademarks apply."),
                       QRect(120, 600, 3495, 855), Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);

    lblStuff = makeLabel("lblStuff", QStringLiteral("hold on, stay inside."), QRect(120, 1680, 3495, 255),
                         Qt::AlignHCenter | Qt::AlignTop);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(9.75);
    lblStuff->setFont(courier);

    lblHomePage = makeLabel("lblHomePage", homePage(), QRect(720, 2040, 2295, 255),
                            Qt::AlignHCenter | Qt::AlignTop);
    lblHomePage->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
    lblHomePage->setCursor(Qt::PointingHandCursor);

    Label2 = makeLabel("Label2", QStringLiteral("Quillmoor, by the Quillmoor developers"),
                       QRect(120, 2520, 3495, 255), Qt::AlignRight | Qt::AlignTop);
}

void AboutBox::showEvent(QShowEvent* event)
{
    // Centres the box in the part of the primary screen that taskbars leave free. In an area of
    // 1000 by 800 at the origin, a box of 200 by 100 goes to (499, 399) - (99, 49) = (400, 350).
    // The move comes before the base call because QDialog places a box itself when nothing has
    // moved it yet.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblHomePage) {
        if (event->type() == QEvent::MouseButtonPress) {
            emit homePageRequested(QUrl(homePage()));
            return true;
        }
        // The second press of a double-click comes as a double-click: the page is on its way
        // already, and the box must not take it for a press on its background.
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        // Other events go to the address label untouched and skip the hiding tests below.
        return false;
    }
    // The filter hides the box on the press for the title and version, and on the release for the
    // other three. A press on those three passes the filter, is ignored by a plain-text QLabel and
    // so goes on to mousePressEvent(), which hides the box as well.
    const bool pressHides = watched == lblQuillmoor || watched == lblVersion;
    const bool clickHides = watched == Label1 || watched == lblStuff || watched == Label2;
    if ((pressHides && event->type() == QEvent::MouseButtonPress)
        || (clickHides && event->type() == QEvent::MouseButtonRelease)) {
        hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Hiding a QDialog also ends its exec() loop, which lets the launcher's openAbout() return.
    hide();
}

void AboutBox::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The rules part the blocks of text: 480 runs just under the title, 1560 lies between the
    // notice, which ends at 600 + 855 = 1455, and the line at 1680, and 2400 between the address,
    // which ends at 2295, and the credits at 2520.
    for (const int y : {480, 1560, 2400})
        p.drawLine(Twips::px(120), Twips::px(y), Twips::px(3600), Twips::px(y));
    // A one-pixel outline covers one column and one row more than the size given, so without the -
    // 1 its right and bottom edges would fall outside the box.
    p.drawRect(0, 0, width() - 1, height() - 1);  // shaBorder
}
