/*
 * Turns a deck into the bytes of its file and back, and computes the code that goes with it.
 * Writing runs through contents() and then FileWriter; reading runs through read(), which bounds
 * the size, and parse(), which tests each line against the same prefixes contents() puts in front.
 * securityCode() works on the header and the names rather than on the file's bytes, so prefixes
 * and line ends do not count towards it.
 */
#include "core/deck/DeckFile.h"

#include "core/shell/FileWriter.h"

#include <QFile>

namespace DeckFile {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Two's complement wrapping, so that every copy of the program agrees on a value beyond the width.
std::int16_t wrap16(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Wraps twice: StringVal() has already cut the sum to 16 bits, and the product is cut again.
// "Swamp" has the value 520 (83 + 119 + 97 + 109 + 112), so it weighs 1560 in the deck; a value of
// 11000 would give 33000, which wraps to -32536.
std::int16_t weighted(const QString& text, std::int16_t weight) { return wrap16(std::int32_t(StringVal(text)) * weight); }

// Rewrites a date/time format pattern run by run, leaving quoted text alone.
template <class Change>
QString rewritePattern(const QString& pattern, Change change)
{
    QString out;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A quote that is never closed takes the rest of the pattern unchanged, so the loop
            // still ends.
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            const int stop = end < 0 ? int(pattern.size()) : end + 1;
            out += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        // A run is passed on whole: "M/d/yy" arrives as M, /, d, / and yy. Cut in pairs, a "yyyy"
        // would be taken for two short years.
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        out += change(c, run, pattern.mid(i, run));
        i += run;
    }
    return out;
}

} // namespace

std::int16_t StringVal(const QString& text)
{
    std::int32_t sum = 0;
    // Plain char may be signed; without the cast a byte such as 0xE9 would count as -23 instead of
    // 233.
    for (const char byte : text.toLatin1())
        sum += static_cast<unsigned char>(byte);
    return wrap16(sum);
}

QString dateText(const QDate& date, const QLocale& locale)
{
    // The region's short date, but never a two-digit year: a deck outlives its century.
    const QString pattern = rewritePattern(locale.dateFormat(QLocale::ShortFormat),
                                           [](QChar c, int run, const QString& piece) {
                                               return c == QLatin1Char('y') && run == 2 ? QStringLiteral("yyyy") : piece;
                                           });
    return locale.toString(date, pattern);
}

QString timeText(const QTime& time, const QLocale& locale)
{
    // The region's long time without the zone, which Qt adds and a deck header never had.
    const QString pattern = rewritePattern(locale.timeFormat(QLocale::LongFormat),
                                           [](QChar c, int, const QString& piece) {
                                               return c == QLatin1Char('t') ? QString() : piece;
                                           });
    // Dropping the zone from a pattern like "h:mm:ss AP t" leaves a space at the end, which would
    // otherwise become part of the header and its code.
    return locale.toString(time, pattern.trimmed());
}

QString headerText(const QDateTime& when, const QLocale& locale)
{
    return kTitle + dateText(when.date(), locale) + QLatin1Char(' ') + timeText(when.time(), locale);
}

QString defaultFileName(const QDateTime& when)
{
    return QStringLiteral("draft-") + when.toString(QStringLiteral("MMddyyyy")) + QLatin1Char('-') +
           when.toString(QStringLiteral("HHmm")) + kExtension;
}

std::int32_t securityCode(const Deck& deck)
{
    // Unsigned arithmetic wraps where signed would overflow; the result reads back as signed.
    std::uint32_t code = static_cast<std::uint32_t>(std::int32_t(weighted(deck.header, kStartWeight)));
    // A negative weighted value is widened with its sign before it becomes unsigned, so adding it
    // lowers the code: -1 becomes 0xFFFFFFFF and takes one away.
    for (const QString& name : deck.deck)
        code += static_cast<std::uint32_t>(std::int32_t(weighted(name, kDeckWeight)));
    for (const QString& name : deck.sideboard)
        code += static_cast<std::uint32_t>(std::int32_t(weighted(name, kSideboardWeight)));
    return static_cast<std::int32_t>(code);
}

QByteArray contents(const Deck& deck)
{
    QByteArray bytes = (kHeaderPrefix + deck.header).toLatin1() + kLineEnd;
    for (const QString& name : deck.deck)
        bytes += (kDeckPrefix + name).toLatin1() + kLineEnd;
    for (const QString& name : deck.sideboard)
        bytes += (kSideboardPrefix + name).toLatin1() + kLineEnd;
    return bytes;
}

std::optional<QString> write(const QString& path, const Deck& deck)
{
    if (const FileWriter::Outcome written = FileWriter::write(path, contents(deck)); !written)
        return written.reason;
    return std::nullopt;
}

ReadResult parse(const QByteArray& bytes)
{
    ReadResult result;
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting "a\r\n" gives "a\r" and an empty piece. Only one such piece is dropped, so an
    // extra blank line at the end is still an error; empty input leaves no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the last line's own ending
    auto fail = [&result](int line, const QString& why) {
        result.line = line;
        result.error = why;
        return result;
    };
    if (lines.isEmpty())
        return fail(0, QStringLiteral("the file is empty"));

    Deck deck;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines.at(i);
        // The CR is optional, so a file with bare LF line ends reads the same.
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromLatin1(raw);
        if (i == 0) {
            if (!line.startsWith(kHeaderPrefix))
                return fail(1, QStringLiteral("a deck file starts with \"%1\"").arg(kHeaderPrefix));
            deck.header = line.mid(kHeaderPrefix.size());
            continue;
        }
        // The size test refuses a prefix with no name after it.
        if (line.startsWith(kDeckPrefix) && line.size() > kDeckPrefix.size())
            deck.deck.append(line.mid(kDeckPrefix.size()));
        else if (line.startsWith(kSideboardPrefix) && line.size() > kSideboardPrefix.size())
            deck.sideboard.append(line.mid(kSideboardPrefix.size()));
        else
            return fail(i + 1, QStringLiteral("not a card line (\"%1\" or \"%2\" and a card name)")
                                   .arg(kDeckPrefix, kSideboardPrefix));
    }
    // The deck is set only once every line has passed, so a failed result never carries half a
    // deck.
    result.deck = deck;
    return result;
}

ReadResult read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    // Read one byte past the bound, so a file that grows (or a pipe) is caught as well.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // A failed read can also return no bytes, so the error is checked before parse() could call
    // the file empty.
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileBytes) {
        ReadResult result;
        result.error = bytes.size() > kMaxFileBytes ? QStringLiteral("over 1 MB, too large for a deck file") : file.errorString();
        return result;
    }
    return parse(bytes);
}

} // namespace DeckFile
