#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// How early the table took a card, learned from its draft logs.
struct CardRating {
    int seen = 0;   // the picks at which the card was in the pack
    int taken = 0;  // the picks that took it
    // The average share of the pack still there when it was taken: 1 for a first pick,
    // 1/15 for the last card of a 15-card pack; 0 when it was never taken.
    double takenShare = 0;
};

// The ratings file in the sets folder: Latin-1 text, lines ending in CR LF, the first line
// kFirstLine, then one card a line, "name TAB seen TAB taken TAB share" with the share written
// with three decimals, in name order. Lines starting with "#" are comments; a line that does
// not read is passed over.
class CardRatings {
public:
    static inline const QString kFileName = QStringLiteral("ratings.txt");
    static inline const QString kFirstLine = QStringLiteral("Quillmoor card ratings 1");
    static constexpr int kMaxNameLength = 200;

    static std::optional<CardRatings> parse(const QByteArray& bytes, QString* problem = nullptr);
    // Nothing with *problem ("<path>: cannot be read: ...") when the file is missing or not one.
    static std::optional<CardRatings> load(const QString& path, QString* problem = nullptr);

    // The card's rating by its name (without colour letter), or nothing when it has none.
    std::optional<CardRating> of(const QString& name) const;
    void set(const QString& name, const CardRating& rating) { ratings_.insert(name, rating); }
    qsizetype size() const { return ratings_.size(); }

    // The file's bytes.
    QByteArray file() const;

private:
    QMap<QString, CardRating> ratings_;
};
