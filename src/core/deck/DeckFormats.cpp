#include "core/deck/DeckFormats.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace DeckFormats {

namespace {

QByteArray countedLines(const QStringList& cards)
{
    QByteArray out;
    for (const auto& [count, name] : counted(cards))
        out += QByteArray::number(count) + ' ' + name.toUtf8() + '\n';
    return out;
}

QByteArray plainList(const DeckFile::Deck& deck, const QByteArray& deckHeading, const QByteArray& sideHeading)
{
    QByteArray out = deckHeading + countedLines(deck.deck);
    if (!deck.sideboard.isEmpty())
        out += '\n' + sideHeading + countedLines(deck.sideboard);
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
    auto zone = [&xml](const QString& name, const QStringList& cards) {
        if (cards.isEmpty())
            return;
        xml.writeStartElement(QStringLiteral("zone"));
        xml.writeAttribute(QStringLiteral("name"), name);
        for (const auto& [count, card] : counted(cards)) {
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

std::optional<Format> fromName(const QString& name)
{
    if (name == QLatin1String("arena"))
        return Format::Arena;
    if (name == QLatin1String("mtgo"))
        return Format::Mtgo;
    if (name == QLatin1String("cockatrice"))
        return Format::Cockatrice;
    return std::nullopt;
}

QStringList names() { return {QStringLiteral("arena"), QStringLiteral("mtgo"), QStringLiteral("cockatrice")}; }

QList<QPair<int, QString>> counted(const QStringList& cards)
{
    QList<QPair<int, QString>> out;
    for (const QString& card : cards) {
        auto same = std::find_if(out.begin(), out.end(), [&card](const auto& entry) { return entry.second == card; });
        if (same != out.end())
            ++same->first;
        else
            out.append({1, card});
    }
    return out;
}

QByteArray exportDeck(const DeckFile::Deck& deck, Format format)
{
    switch (format) {
    case Format::Arena: return plainList(deck, QByteArrayLiteral("Deck\n"), QByteArrayLiteral("Sideboard\n"));
    case Format::Mtgo: return plainList(deck, QByteArray(), QByteArray());
    case Format::Cockatrice: return cockatrice(deck);
    }
    return QByteArray();
}

} // namespace DeckFormats
