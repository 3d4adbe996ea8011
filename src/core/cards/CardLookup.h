#pragma once

#include "core/cards/SetData.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Finds a card by name in the six pack sets of a draft, reading each set data file afresh,
// and tells the card window what to write into which label, one write at a time and in the
// order the window must show them.
class CardLookup : public QObject {
    Q_OBJECT
public:
    enum class Label { Name, Cost, Type, Text, Rarity, PowerToughness };
    Q_ENUM(Label)

    enum class Outcome { Found, NotFound, Malformed };
    struct Result {
        Outcome outcome = Outcome::NotFound;
        CardRecord record;  // the last record read
    };

    static inline const QString kScanning = QStringLiteral("Scanning...");
    static inline const QString kCardNotFound = QStringLiteral("Card not found");
    static inline const QString kErrorInDatafile = QStringLiteral("Error in datafile");
    static constexpr int kPackSets = 6;

    // An empty folder means the working directory, looked up at each call.
    explicit CardLookup(QString folder = QString(), QObject* parent = nullptr);

    // cardName without its colour letter; packSets as announced by the server, empty names
    // for unused pack positions. A set whose file cannot be opened ends the lookup with
    // "Card not found" showing.
    Result lookup(const QString& cardName, const QStringList& packSets);

signals:
    void labelWritten(CardLookup::Label label, const QString& text);

private:
    void showRecord(const QString& cardName, const CardRecord& record);

    QString folder_;
};
