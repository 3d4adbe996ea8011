#pragma once

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

// Card details from the published card-data JSON files: a set's file (data.cards), the file
// of all cards by name (data: name -> the card's faces) and the file of all printings
// (data: set code -> set). Each file is read once, and only the cards asked for are kept.
class CardDetails {
public:
    // The key a card is found by: any case, the common typography plain, "Fire/Ice",
    // "Fire//Ice" and "Fire // Ice" alike.
    static QString keyOf(const QString& name);

    // Keeps the cards of the file whose keys are wanted; the first file and printing that
    // has a card gives its details. False with *error when the file is not card data.
    bool addFile(const QString& path, const QSet<QString>& wantedKeys, QString* error);

    // The card object a list's name stands for: by its full name, or by the name of its front
    // face (a double-faced, split or adventure card). Null when no file has it.
    const QJsonObject* find(const QString& name) const;

    qsizetype cardsSeen() const { return seen_; }

private:
    void take(const QJsonObject& card, const QSet<QString>& wantedKeys);

    QHash<QString, QJsonObject> byKey_;
    qsizetype seen_ = 0;
};
