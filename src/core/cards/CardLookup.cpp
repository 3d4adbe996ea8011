/*
 * Searches the pack sets in order, reading one data file after another until a record bears the
 * wanted name, and emits the label texts as it goes. lookup() runs the scan and passes the record
 * each well-formed file stopped at to showRecord(), so the labels are rewritten for each such set
 * and not just for the final answer.
 */
#include "core/cards/CardLookup.h"

CardLookup::CardLookup(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

void CardLookup::showRecord(const QString& cardName, const CardRecord& record)
{
    emit labelWritten(Label::Name, cardName);
    emit labelWritten(Label::Text, record.text);
    emit labelWritten(Label::Type, record.type);
    emit labelWritten(Label::Cost, record.cost);
    emit labelWritten(Label::PowerToughness, record.powerToughness);
    emit labelWritten(Label::Rarity, SetData::rarityText(record.marker));
    // The end record means the set lacks the card, so this second write replaces the text emitted
    // above.
    if (record.name == SetData::kEndName)
        emit labelWritten(Label::Text, kCardNotFound);
}

CardLookup::Result CardLookup::lookup(const QString& cardName, const QStringList& packSets)
{
    emit labelWritten(Label::Name, kScanning);
    Result result;
    int position = 0;
    bool scannedAny = false;
    while (result.record.name != cardName && position < kPackSets) {
        const QString setName = position < packSets.size() ? packSets.at(position) : QString();
        const std::optional<QByteArray> bytes = SetData::readFile(setName, folder_);
        if (!bytes) {
            // Nothing more can be read; make sure the window says so and holds no stale card.
            if (scannedAny) {
                emit labelWritten(Label::Text, kCardNotFound);
            } else {
                // With no file read so far the labels may still show an earlier card, so a made-up
                // end record goes through showRecord() to overwrite all six.
                CardRecord end;
                end.name = SetData::kEndName;
                end.marker = QStringLiteral(".");
                showRecord(cardName, end);
            }
            result.outcome = Outcome::NotFound;
            return result;
        }
        SetRecordReader reader(*bytes);
        reader.skip(SetData::kHeaderSize);
        result.record = CardRecord();
        result.record.marker = QStringLiteral(".");
        // Reading stops at a bad marker, at the end record or at the wanted card, and the checks
        // below tell these apart.
        do {
            result.record = reader.readRecord();
        } while (SetData::isMarker(result.record.marker) && result.record.name != SetData::kEndName
                 && result.record.name != cardName);
        scannedAny = true;

        if (!SetData::isMarker(result.record.marker)) {
            emit labelWritten(Label::Name, kErrorInDatafile);
            // An END record with a bad marker still ends the file without the card.
            if (result.record.name == SetData::kEndName)
                emit labelWritten(Label::Text, kCardNotFound);
            // A malformed set doesn't end the search unless the bad record bears the wanted name;
            // otherwise the next set is scanned and its outcome replaces this one.
            result.outcome = Outcome::Malformed;
        } else {
            showRecord(cardName, result.record);
            result.outcome = result.record.name == cardName ? Outcome::Found : Outcome::NotFound;
        }

        // A run of equal neighbouring set names is one set: scan it once.
        ++position;
        // Only neighbours are merged: for sets A, A, B, A the position goes 0, 2, 3, so A is read
        // a second time at the end.
        while (position < kPackSets && position < packSets.size() && packSets.at(position) == setName)
            ++position;
    }
    return result;
}
