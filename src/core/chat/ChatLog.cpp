/*
 * Wraps incoming chat into rows of a bounded buffer and turns typed text into outgoing messages.
 * Receive cuts text at the current wrap width and hands each row to appendLine, which drops the
 * oldest row at the limit. submit only formats, checks and emits, so a sent line shows up here
 * only if it comes back through Receive.
 */
#include "core/chat/ChatLog.h"

#include "core/protocol/Wire.h"
#include "core/shell/Titles.h"

const QString ChatLog::kErrorTitle = Titles::kError;
const QString ChatLog::kTildeReserved = Titles::kTildeReserved;

namespace {

const QString kBlankRow = QStringLiteral(" ");

// a / b rounded to the nearest whole number, halves to the even neighbour; b > 0.
int roundedQuotient(int a, int b)
{
    int q = a / b;
    int r = a % b;
    // Division truncates toward zero, so a negative remainder is moved into 0..b-1: -60 / 195
    // gives q 0, r -60, then q -1, r 135, which rounds up to 0.
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q % 2 != 0)))
        ++q;
    return q;
}

} // namespace

ChatLog::ChatLog(QObject* parent) : QObject(parent)
{
    for (int i = 0; i < Limits::kSlots; ++i)
        names_.append(kBlankRow);
}

void ChatLog::appendLine(const QString& line)
{
    if (lines_.size() >= lineLimit_ && !lines_.isEmpty())
        lines_.removeFirst();
    lines_.append(line);
}

void ChatLog::Receive(const QString& text)
{
    emit showRequested();
    const int n = wrapWidth_;
    QString rest = text;
    while (rest.size() >= n) {
        // The last space at or before position n (counting from 1).
        qsizetype p = rest.lastIndexOf(QLatin1Char(' '), n - 1) + 1;
        // Zero means no space within reach, so the word is cut at n; p is then at least 1 and the
        // loop ends. With n = 8, "hello world" gives p = 6: "hello " keeps its space and "world"
        // remains.
        if (p <= 0)
            p = n;
        appendLine(rest.left(p));
        rest = rest.mid(p);
    }
    appendLine(rest);
    emit linesChanged();
}

void ChatLog::setLimits(int lineLimit, int wrapWidth)
{
    // A list too small for one line or one character still shows one of each.
    lineLimit_ = qMax(1, lineLimit);
    wrapWidth_ = qMax(1, wrapWidth);
    bool trimmed = false;
    while (lines_.size() > lineLimit_) {
        lines_.removeFirst();
        trimmed = true;
    }
    if (trimmed)
        emit linesChanged();
}

// A height of 1620 gives 1560 / 195 = 8 rows; a tiny one can give 0, which setLimits raises to 1.
int ChatLog::lineLimitFor(int listHeightTwips) { return roundedQuotient(listHeightTwips - 60, 195); }

int ChatLog::wrapWidthFor(int listWidthTwips) { return roundedQuotient(listWidthTwips - 15, 135); }

void ChatLog::setNameRow(int index, const QString& text)
{
    if (index < 0 || index >= Limits::kSlots)
        return;
    names_[index] = text;
    emit nameRowChanged(index, text);
}

void ChatLog::disableInput()
{
    if (!inputEnabled_)
        return;
    inputEnabled_ = false;
    emit inputEnabledChanged(false);
}

void ChatLog::enableInput()
{
    if (inputEnabled_)
        return;
    inputEnabled_ = true;
    emit inputEnabledChanged(true);
}

QString ChatLog::saidPrefix(const QString& name) { return QLatin1Char('<') + name + QStringLiteral("> "); }

QString ChatLog::actedPrefix(const QString& name) { return QLatin1Char('*') + name + QLatin1Char(' '); }

QString ChatLog::formatLine(const QString& name, const QString& typed)
{
    static const QString action = QStringLiteral("/me ");
    if (typed.startsWith(action, Qt::CaseSensitive))
        return actedPrefix(name) + typed.mid(action.size());
    return saidPrefix(name) + typed;
}

QString ChatLog::withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

ChatLog::Outcome ChatLog::submit(const QString& typed)
{
    if (!inputEnabled_)
        return Outcome::Ignored;
    // Breaks go before formatting, so one pasted ahead of "/me " does not hide the action. The
    // check below covers the name as well as the text.
    const QString line = formatLine(playerName_, withoutLineBreaks(typed));
    if (line.contains(Wire::kTerminator))
        return Outcome::Reserved;
    emit sendRequested(Wire::mesg(line));
    return Outcome::Sent;
}

void ChatLog::reset()
{
    lines_.clear();
    lineLimit_ = kInitialLineLimit;
    wrapWidth_ = kInitialWrapWidth;
    emit linesChanged();
    // The names stay: they are who sits at the table, which a closed window does not change.
}
