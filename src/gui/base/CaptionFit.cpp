#include "gui/base/CaptionFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>

#include <vector>

namespace {

const QString kLayoutFace = QStringLiteral("Tahoma");
// Faces of Tahoma's and Arial's widths, in the order they are wanted where Tahoma is missing.
const QStringList kLikeTahoma{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")};
const QStringList kNarrow{QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial Narrow")};

// What the fitting remembers on each control: the font the window gave it, and the one the
// fitting set in its place (so a font the window sets later becomes the new starting point).
const char* const kBaseFont = "quillmoorBaseFont";
const char* const kFittedFont = "quillmoorFittedFont";
const char* const kRowPitch = "quillmoorRowPitch";
const char* const kKept = "quillmoorTextsKept";
const char* const kFollowed = "quillmoorChoiceFollowed";
const char* const kShared = "quillmoorSizeShared";
// The smallest a caption is set, against the size the window asked for.
constexpr double kSmallestShare = 0.7;
constexpr double kSmallestPoints = 6.0;
constexpr double kStep = 0.25;

// The text a control shows: "&Draft" shows "Draft", "&&" shows one "&".
QString shownText(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out.append(caption.at(i));
    }
    return out;
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// The room a label's text has: its contents less margin and indent.
QRect labelRoom(const QLabel& label)
{
    QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    if (label.indent() > 0)
        room.adjust(label.indent(), 0, 0, 0);
    return room;
}

bool labelFits(const QLabel& label, const QFont& font)
{
    if (label.text().isEmpty() || label.textFormat() == Qt::RichText)
        return true;
    const QFontMetrics fm(font);
    const QString text = label.buddy() ? shownText(label.text()) : label.text();
    const QRect room = labelRoom(label);
    if (label.wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    }
    return widestLine(fm, text) <= room.width();
}

bool buttonFits(const QAbstractButton& button, const QFont& font)
{
    if (button.text().isEmpty())
        return true;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.fontMetrics = QFontMetrics(font);
    option.text = button.text();
    QStyle::SubElement room = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button))
        room = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&button))
        room = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(&button))
        return true;
    const QRect rect = button.style()->subElementRect(room, &option, &button);
    return widestLine(option.fontMetrics, shownText(button.text())) <= rect.width();
}

bool groupFits(const QGroupBox& box, const QFont& font)
{
    if (box.title().isEmpty())
        return true;
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.fontMetrics = QFontMetrics(font);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // The title stands on the frame's top edge; it must end before the frame's right side.
    return label.left() >= 0 && label.right() < box.width() - label.left()
           && widestLine(option.fontMetrics, shownText(box.title())) <= label.width();
}

// The room of a drop-down list's shown line, in the font.
QRect comboField(const QComboBox& combo, const QFont& font, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.fontMetrics = QFontMetrics(font);
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}

bool comboLineFits(const QComboBox& combo, const QFont& font, const QString& text)
{
    return text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= comboField(combo, font, text).width();
}

bool comboFits(const QComboBox& combo, const QFont& font)
{
    return combo.isEditable() || comboLineFits(combo, font, combo.currentText());
}

// Whether the control's caption shows whole in the font; controls without a caption always do.
bool fitsIn(const QWidget& control, const QFont& font)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return labelFits(*label, font);
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return buttonFits(*button, font);
    if (const auto* box = qobject_cast<const QGroupBox*>(&control))
        return groupFits(*box, font);
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return comboFits(*combo, font);
    return true;
}

bool isCaption(const QWidget& w)
{
    return qobject_cast<const QLabel*>(&w) || qobject_cast<const QAbstractButton*>(&w)
           || qobject_cast<const QGroupBox*>(&w) || qobject_cast<const QComboBox*>(&w);
}

const QStringList& narrowFaces()
{
    static const QStringList faces = [] {
        QStringList present;
        for (const QString& face : kNarrow) {
            if (QFontDatabase::hasFamily(face))
                present.append(face);
        }
        return present;
    }();
    return faces;
}

// The fonts to try, best first: the window's own, a little smaller, the narrow cut of the
// face, and then both smaller still.
std::vector<QFont> candidates(const QFont& base)
{
    std::vector<QFont> out{base};
    const double size = base.pointSizeF();
    if (size <= 0)
        return out;
    const double floor = qMin(size, qMax(kSmallestPoints, size * kSmallestShare));
    const double gentle = qMax(floor, size * 0.9);
    auto sized = [](QFont f, double points) {
        f.setPointSizeF(points);
        return f;
    };
    for (double s = size - kStep; s >= gentle - 1e-9; s -= kStep)
        out.push_back(sized(base, s));
    const bool fixedPitch = QFontInfo(base).fixedPitch();
    if (!fixedPitch && !narrowFaces().isEmpty()) {
        QFont narrow = base;
        narrow.setFamilies(narrowFaces());
        for (double s = size; s >= floor - 1e-9; s -= kStep)
            out.push_back(sized(narrow, s));
    }
    for (double s = gentle - kStep; s >= floor - 1e-9; s -= kStep)
        out.push_back(sized(base, s));
    return out;
}

void fitTree(QWidget& root)
{
    CaptionFit::fit(root);
    for (QWidget* child : root.findChildren<QWidget*>())
        CaptionFit::fit(*child);
}

// A list box's chosen line changes without asking for a new layout: fit it as it changes.
void followChoice(QWidget& w)
{
    auto* combo = qobject_cast<QComboBox*>(&w);
    if (combo && !combo->property(kFollowed).toBool()) {
        combo->setProperty(kFollowed, true);
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo] { CaptionFit::fit(*combo); });
    }
}

void stopSideways(QWidget& w)
{
    auto* list = qobject_cast<QAbstractItemView*>(&w);
    if (list && list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Watches a window and its containers: a text set (which asks the parent to lay out again),
// a part of the window shown, or a control added, and the captions concerned are fitted again.
class Keeper : public QObject {
public:
    explicit Keeper(QWidget& window) : QObject(&window) { watch(window); }

    void watch(QWidget& w)
    {
        w.installEventFilter(this);
        stopSideways(w);
        followChoice(w);
        for (QWidget* child : w.findChildren<QWidget*>()) {
            child->installEventFilter(this);
            stopSideways(*child);
            followChoice(*child);
        }
        fitTree(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        switch (event->type()) {
        case QEvent::LayoutRequest:
            for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                CaptionFit::fit(*child);
            break;
        case QEvent::Show:
        case QEvent::FontChange:
            fitTree(*w);
            break;
        case QEvent::ChildPolished:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                child && !child->isWindow())
                watch(*child);
            break;
        default:
            break;
        }
        return false;
    }
};

// Rows of one height, so a fixed number of them fills the list exactly.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(int pitch, QObject* parent) : QStyledItemDelegate(parent), pitch_(pitch) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(1, pitch_); }

private:
    int pitch_;
};

// Swallows the wheel: a list whose rows all show has nothing to scroll to.
class WheelStop : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};

int pitchOf(const QListWidget& list)
{
    return list.property(kRowPitch).toInt();
}

// Sets a list's text smaller while its widest line would be cut, and back when the lines allow:
// again whenever a line changes or the list is resized.
class LineFitter : public QObject {
public:
    explicit LineFitter(QListWidget& list) : QObject(list.viewport()), list_(list), base_(list.font())
    {
        // Tied to the viewport, which goes before the model when the list is destroyed.
        const QAbstractItemModel* model = list.model();
        connect(model, &QAbstractItemModel::dataChanged, this, &LineFitter::refit);
        connect(model, &QAbstractItemModel::rowsInserted, this, &LineFitter::refit);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LineFitter::refit);
        connect(model, &QAbstractItemModel::modelReset, this, &LineFitter::refit);
        list.installEventFilter(this);
        refit();
    }

    void refit()
    {
        // The room of a line: the list's inside less the item's own text margins.
        const int room = list_.width() - 2 * list_.frameWidth()
                         - 2 * (list_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list_) + 1);
        if (room <= 0)
            return;  // not placed yet
        const std::vector<QFont> fonts = candidates(base_);
        const QFont* chosen = &fonts.back();
        for (const QFont& f : fonts) {
            const QFontMetrics fm(f);
            bool whole = true;
            for (int i = 0; i < list_.count() && whole; ++i)
                whole = fm.horizontalAdvance(list_.item(i)->text()) <= room;
            if (whole) {
                chosen = &f;
                break;
            }
        }
        if (!(*chosen == list_.font()))
            list_.setFont(*chosen);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            refit();
        return false;
    }

private:
    QListWidget& list_;
    QFont base_;
};

// One size for a group of drop-down lists: the largest in which every line of every list
// fits, again whenever a line changes. A shown line too long even then is drawn cut with an
// ellipsis.
class ChoiceFitter : public QObject {
public:
    explicit ChoiceFitter(const QList<QComboBox*>& lists) : QObject(lists.first()), base_(lists.first()->font())
    {
        for (QComboBox* list : lists) {
            lists_.append(list);
            list->setProperty(kShared, true);
            const QAbstractItemModel* model = list->model();
            connect(model, &QAbstractItemModel::dataChanged, this, &ChoiceFitter::refit);
            connect(model, &QAbstractItemModel::rowsInserted, this, &ChoiceFitter::refit);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &ChoiceFitter::refit);
            connect(model, &QAbstractItemModel::modelReset, this, &ChoiceFitter::refit);
            list->installEventFilter(this);
        }
        refit();
    }

    void refit()
    {
        const std::vector<QFont> fonts = candidates(base_);
        const QFont* chosen = &fonts.back();
        for (const QFont& f : fonts) {
            if (allFit(f)) {
                chosen = &f;
                break;
            }
        }
        for (QComboBox* list : lists_) {
            if (list && !(list->font() == *chosen))
                list->setFont(*chosen);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo)
            return false;
        if (event->type() == QEvent::Resize)
            refit();
        if (event->type() != QEvent::Paint || combo->isEditable() || comboFits(*combo, combo->font()))
            return false;
        paintCut(*combo);
        return true;
    }

private:
    bool allFit(const QFont& font) const
    {
        for (const QComboBox* list : lists_) {
            if (!list || list->isEditable())
                continue;
            for (int i = 0; i < list->count(); ++i) {
                if (!comboLineFits(*list, font, list->itemText(i)))
                    return false;
            }
        }
        return true;
    }

    // The list as its style draws it, with its shown line cut to the room.
    static void paintCut(QComboBox& combo)
    {
        QStylePainter painter(&combo);
        painter.setPen(combo.palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.editable = false;
        option.frame = combo.hasFrame();
        option.subControls = QStyle::SC_All;
        option.iconSize = combo.iconSize();
        option.currentIcon = combo.itemIcon(combo.currentIndex());
        if (combo.view() && combo.view()->isVisible())
            option.state |= QStyle::State_On;
        const QRect field = comboField(combo, combo.font(), combo.currentText());
        // The style draws the line one pixel in from either side of its field.
        option.currentText = combo.fontMetrics().elidedText(combo.currentText(), Qt::ElideRight, field.width() - 2);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

    QList<QPointer<QComboBox>> lists_;
    QFont base_;
};

// The room a read-only box gives its text.
int lineEditRoom(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.features = QStyleOptionFrame::None;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    // The box keeps two pixels free on either side of its text.
    constexpr int kInnerMargin = 2;
    return contents.width() - margins.left() - margins.right() - 2 * kInnerMargin;
}

} // namespace

namespace CaptionFit {

QFont program(double pointSize)
{
    QFont face(kLayoutFace);
    face.setFamilies(QStringList{kLayoutFace} + kLikeTahoma);
    face.setStyleHint(QFont::SansSerif);
    face.setPointSizeF(pointSize);
    return face;
}

void install()
{
    // Windows that name the layout face directly get the same choice.
    QFont::insertSubstitutions(kLayoutFace, kLikeTahoma);
    QApplication::setFont(program());
}

bool fit(QWidget& control)
{
    if (!isCaption(control))
        return true;
    // A list of a group keeps the group's size.
    if (control.property(kShared).toBool())
        return fitsIn(control, control.font());
    const QFont current = control.font();
    QFont base = current;
    if (control.property(kFittedFont).value<QFont>() == current && control.property(kBaseFont).isValid())
        base = control.property(kBaseFont).value<QFont>();
    else
        control.setProperty(kBaseFont, QVariant::fromValue(current));

    const std::vector<QFont> fonts = candidates(base);
    const QFont* chosen = &fonts.back();
    for (const QFont& f : fonts) {
        if (fitsIn(control, f)) {
            chosen = &f;
            break;
        }
    }
    if (!(*chosen == current)) {
        // A frame's controls keep their own size when only its title is set smaller.
        for (QWidget* child : control.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->testAttribute(Qt::WA_SetFont))
                child->setFont(child->font());
        }
        control.setProperty(kFittedFont, QVariant::fromValue(*chosen));
        control.setFont(*chosen);
    } else if (!control.property(kFittedFont).isValid()) {
        control.setProperty(kFittedFont, QVariant::fromValue(current));
    }
    return fitsIn(control, *chosen);
}

void keepWhole(QWidget& window)
{
    if (window.property(kKept).toBool())
        return;
    window.setProperty(kKept, true);
    new Keeper(window);
}

void fitLines(QListWidget& list)
{
    new LineFitter(list);
}

void fitChoices(const QList<QComboBox*>& lists)
{
    if (!lists.isEmpty())
        new ChoiceFitter(lists);
}

void showElided(QLineEdit& box, const QString& text)
{
    const QFontMetrics fm(box.font());
    const int room = lineEditRoom(box);
    const bool whole = room <= 0 || fm.horizontalAdvance(text) <= room;
    box.setText(whole ? text : fm.elidedText(text, Qt::ElideRight, room));
    box.setToolTip(whole ? QString() : text);
    // A line that shows whole or cut shows its start.
    box.setCursorPosition(0);
}

void fixRows(QListWidget& list, int rows)
{
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.setTextElideMode(Qt::ElideRight);
    list.setUniformItemSizes(true);
    const int pitch = qMax(1, (list.height() - 2 * list.frameWidth()) / qMax(1, rows));
    list.setProperty(kRowPitch, pitch);
    // The text is sized to the row, so that no line runs into the next.
    QFont font = list.font();
    while (QFontMetrics(font).height() > pitch && font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - kStep);
    list.setFont(font);
    list.setItemDelegate(new RowDelegate(pitch, &list));
    list.viewport()->installEventFilter(new WheelStop(&list));
}

QRect rowRect(const QListWidget& list, int row)
{
    const int pitch = pitchOf(list);
    const int inset = list.frameWidth();
    return QRect(list.x() + inset, list.y() + inset + row * pitch, list.width() - 2 * inset, pitch);
}

} // namespace CaptionFit
