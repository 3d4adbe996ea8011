#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Writes small set data files (.nd) and sheet files (.ord) byte by byte, independently of
// the program's own writer, so a test can also make them broken on purpose.
namespace SetFixtures {

struct Card {
    QString name = QString();
    QString marker = QString();
    QString colour = QString();
    QString cost = QString();
    QString type = QString();
    QString text = QString();
    QString pt = QString();
};

inline void appendInt16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void appendString(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    appendInt16(out, int(bytes.size()));
    out.append(bytes);
}

inline QByteArray record(const Card& c)
{
    QByteArray out;
    for (const QString* s : {&c.name, &c.marker, &c.colour, &c.cost, &c.type, &c.text, &c.pt})
        appendString(out, *s);
    return out;
}

inline Card end() { return {QStringLiteral("END"), QStringLiteral(".")}; }

// Header with the three counts, the records, and the END record unless withEnd is false.
inline QByteArray dataFile(int rare, int uncommon, int common, const QList<Card>& cards, bool withEnd = true)
{
    QByteArray out;
    appendInt16(out, rare);
    appendInt16(out, uncommon);
    appendInt16(out, common);
    for (const Card& c : cards)
        out += record(c);
    if (withEnd)
        out += record(end());
    return out;
}

// Plain cards for a pool: "<prefix>01".."<prefix>NN" with the given marker and colour.
inline QList<Card> pool(const QString& prefix, int count, const QString& marker, const QString& colour)
{
    QList<Card> cards;
    for (int i = 1; i <= count; ++i)
        cards.append({prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), marker, colour});
    return cards;
}

// The two header lines and the sheets, each line ended by CR LF.
inline QByteArray sheetFile(const QList<int>& counts, const QList<QStringList>& sheets)
{
    QString text;
    text += QStringLiteral("%1,%2,%3\r\n").arg(counts.value(0)).arg(counts.value(1)).arg(counts.value(2));
    text += QStringLiteral("%1,%2,%3\r\n")
                .arg(sheets.value(0).size())
                .arg(sheets.value(1).size())
                .arg(sheets.value(2).size());
    for (const QStringList& sheet : sheets) {
        for (const QString& line : sheet)
            text += line + QStringLiteral("\r\n");
    }
    return text.toLatin1();
}

// Entries "<colour><prefix>01".. of one sheet.
inline QStringList sheet(const QString& colour, const QString& prefix, int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out.append(colour + prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

// A cube's data file: the cube mark, then every copy of every card, each marked ".", and the
// pack size as the header's common count.
inline QByteArray cubeFile(const QList<Card>& cards, int packSize = 15)
{
    QList<Card> all{{QStringLiteral("--- cube ---"), QStringLiteral(".")}};
    for (Card c : cards) {
        c.marker = QStringLiteral(".");
        all.append(c);
    }
    return dataFile(0, 0, packSize, all);
}

// Cards "<prefix>001".."<prefix>NNN", their colours going round W U B R G.
inline QList<Card> cubeCards(const QString& prefix, int count)
{
    static const char* const kColours[] = {"W", "U", "B", "R", "G"};
    QList<Card> cards;
    for (int i = 1; i <= count; ++i)
        cards.append({prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("."),
                      QLatin1String(kColours[(i - 1) % 5])});
    return cards;
}

inline bool write(const QString& folder, const QString& fileName, const QByteArray& bytes)
{
    QFile file(QDir(folder).filePath(fileName));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace SetFixtures
