/*
 * Converts a deck to the text or XML of another program. exportDeck() picks the writer for a
 * format, and each writer takes its lines from counted(), which folds repeated cards into one
 * entry with a number. Deck and sideboard are counted apart, so a card in both appears once in
 * each. Names are respelled by nameFor() only after counting, and fromName() and fileSuffix() tie
 * a format to its typed name and its file ending.
 */
#include "core/deck/DeckFormats.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace DeckFormats {

namespace {

const QString kFaceSeparator = QStringLiteral(" // ");

QByteArray countedLines(const QStringList& cards, Format format)
{
    QByteArray out;
    for (const auto& [count, name] : counted(cards))
        out += QByteArray::number(count) + ' ' + nameFor(name, format).toUtf8() + '\n';
    return out;
}

// An empty sideboard leaves out the blank line and the heading too. Two Islands with a Swamp in
// the sideboard give Arena "Deck", "2 Island", a blank line, "Sideboard" and "1 Swamp".
QByteArray plainList(const DeckFile::Deck& deck, Format format, const QByteArray& deckHeading,
                     const QByteArray& sideHeading)
{
    QByteArray out = deckHeading + countedLines(deck.deck, format);
    if (!deck.sideboard.isEmpty())
        out += '\n' + sideHeading + countedLines(deck.sideboard, format);
    return out;
}

// An attribute value between double quotes. Control characters have no place in XML 1.0,
// not even escaped, so a name read from a damaged file loses them.
QByteArray xmlAttribute(const QString& text)
{
    QString out;
    // One pass over the characters, so the "&" of an escape just written is not escaped again.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    }
    return out.toUtf8();
}

// The layout MTGO itself writes, so its importer and the tools that read its files take it.
QByteArray dek(const DeckFile::Deck& deck)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<Deck xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                     "  <NetDeckID>0</NetDeckID>\n"
                     "  <PreconstructedDeckID>0</PreconstructedDeckID>\n";
    // The name is respelled first and escaped last, so the escapes go into the file exactly as
    // written. The second argument is the literal text of the Sideboard attribute.
    auto zone = [&out](const QStringList& cards, const QByteArray& sideboard) {
        for (const auto& [count, card] : counted(cards))
            out += "  <Cards Quantity=\"" + QByteArray::number(count) + "\" Sideboard=\"" + sideboard + "\" Name=\""
                   + xmlAttribute(nameFor(card, Format::Dek)) + "\" />\n";
    };
    zone(deck.deck, "false");
    zone(deck.sideboard, "true");
    out += "</Deck>\n";
    return out;
}

QByteArray cockatrice(const DeckFile::Deck& deck)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("cockatrice_deck"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeTextElement(QStringLiteral("deckname"), deck.header);
    xml.writeTextElement(QStringLiteral("comments"), QString());
    // The stream writer escapes text and attributes itself, so names go in raw here; passing them
    // through xmlAttribute() would escape them twice. A zone without cards is left out entirely.
    auto zone = [&xml](const QString& name, const QStringList& cards) {
        if (cards.isEmpty())
            return;
        xml.writeStartElement(QStringLiteral("zone"));
        xml.writeAttribute(QStringLiteral("name"), name);
        for (const auto& [count, card] : counted(cards)) {
            // An empty element closes itself, but its attributes must be written straight after
            // it, before any other element starts.
            xml.writeEmptyElement(QStringLiteral("card"));
            xml.writeAttribute(QStringLiteral("number"), QString::number(count));
            xml.writeAttribute(QStringLiteral("name"), card);
        }
        xml.writeEndElement();
    };
    zone(QStringLiteral("main"), deck.deck);
    zone(QStringLiteral("side"), deck.sideboard);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace

// The match is exact and case-sensitive: "Arena" gives nothing. A new format needs its name here
// and in names(), as well as a case in each switch below.
std::optional<Format> fromName(const QString& name)
{
    if (name == QLatin1String("arena"))
        return Format::Arena;
    if (name == QLatin1String("mtgo"))
        return Format::Mtgo;
    if (name == QLatin1String("cockatrice"))
        return Format::Cockatrice;
    if (name == QLatin1String("dek"))
        return Format::Dek;
    return std::nullopt;
}

QStringList names()
{
    return {QStringLiteral("arena"), QStringLiteral("mtgo"), QStringLiteral("cockatrice"), QStringLiteral("dek")};
}

QString fileSuffix(Format format)
{
    switch (format) {
    case Format::Arena:
    case Format::Mtgo: return QStringLiteral(".txt");
    case Format::Cockatrice: return QStringLiteral(".cod");
    case Format::Dek: return QStringLiteral(".dek");
    }
    // Reached only by a value outside the enum, since each format returns above.
    return QString();
}

// Only the separator with a space on both sides is replaced, so a name without it comes back
// unchanged. replace() edits in place, hence the copy of the caller's string.
QString nameFor(const QString& card, Format format)
{
    switch (format) {
    case Format::Arena: return QString(card).replace(kFaceSeparator, QStringLiteral(" /// "));
    case Format::Mtgo:
    case Format::Dek: return QString(card).replace(kFaceSeparator, QStringLiteral("/"));
    case Format::Cockatrice: return card;
    }
    return card;
}

QList<QPair<int, QString>> counted(const QStringList& cards)
{
    // Each name's place in the list, so a deck of many different names is counted in one pass.
    QList<QPair<int, QString>> out;
    // Holds positions in the result, not in the input. They stay right because entries are only
    // appended: Island, Swamp, Island puts Island at 0 and Swamp at 1, and the third card raises
    // entry 0 to 2.
    QHash<QString, qsizetype> place;
    place.reserve(cards.size());
    for (const QString& card : cards) {
        const auto at = place.constFind(card);
        if (at != place.constEnd()) {
            ++out[*at].first;
        } else {
            place.insert(card, out.size());
            out.append({1, card});
        }
    }
    return out;
}

QByteArray exportDeck(const DeckFile::Deck& deck, Format format)
{
    switch (format) {
    case Format::Arena: return plainList(deck, format, QByteArrayLiteral("Deck\n"), QByteArrayLiteral("Sideboard\n"));
    // With both headings empty, the blank line from plainList() is all that parts the sideboard
    // from the deck.
    case Format::Mtgo: return plainList(deck, format, QByteArray(), QByteArray());
    case Format::Cockatrice: return cockatrice(deck);
    case Format::Dek: return dek(deck);
    }
    return QByteArray();
}

} // namespace DeckFormats
