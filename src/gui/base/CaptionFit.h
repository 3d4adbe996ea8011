#pragma once

#include <QFont>
#include <QList>
#include <QRect>

class QComboBox;
class QLineEdit;
class QListWidget;
class QString;
class QWidget;

// The program's one text face, and the captions and lists kept whole in it.
//
// The windows are laid out in twips for Tahoma 8. Where Tahoma is missing, the program asks
// for a face of Arial's widths (Liberation Sans), since the desktop's usual sans-serif runs
// wider and cuts captions short. A caption that still does not fit its control is set a
// little smaller, then in the narrow cut of the face, until it does.
namespace CaptionFit {

// Chooses the program's face for every window; call once, before the first window.
void install();
// The program's face at the given size.
QFont program(double pointSize = 8.25);

// Keeps every caption of the window (labels, buttons, check boxes, option buttons, frame
// titles) inside its control, now and whenever a text changes, and keeps every list box from
// scrolling sideways: a line too long for it is cut at its edge.
void keepWhole(QWidget& window);
// Fits one caption to its control now; true when its whole text shows.
bool fit(QWidget& control);

// Keeps every line of the list whole: its text is set smaller while its widest line would
// not show whole, and back to its own size when the lines allow.
void fitLines(QListWidget& list);

// Keeps a group of drop-down lists in one size, now and whenever their lines change: the
// largest in which every line of every list shows whole in its box. A line too long even then
// ends in an ellipsis, as a fixed list's does.
void fitChoices(const QList<QComboBox*>& lists);

// Shows `text` in a read-only box: whole when it fits, else cut with an ellipsis at its end.
// The whole text is the box's tool tip.
void showElided(QLineEdit& box, const QString& text);

// A list box of exactly `rows` rows that never scrolls: the rows share its height, the text
// is sized to them, and a line too long ends in an ellipsis.
void fixRows(QListWidget& list, int rows);
// Where row `row` of such a list lies, in the coordinates of the list's parent.
QRect rowRect(const QListWidget& list, int row);

} // namespace CaptionFit
