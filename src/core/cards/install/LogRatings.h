#pragma once

#include "core/cards/CardRatings.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Learns how early a table takes each card from its draft logs, in the layout draft programs
// share: "Pack 1 pick 1:", then the cards of the pack, the one taken marked "--> ".
class LogRatings {
public:
    static constexpr qint64 kMaxLogBytes = 16 * 1024 * 1024;  // a whole draft's log is far smaller

    struct Read {
        int logs = 0;
        int otherFiles = 0;  // text files under the folders that hold no pick
        int picks = 0;
        QStringList warnings;
    };

    // Counts the picks of one log; how many it held (0: the text is no draft log).
    int addLog(const QByteArray& bytes);
    // Every draft log (*.txt) under the folders, each file once; nothing with *error when a
    // folder is missing or none of them holds a log.
    std::optional<Read> addFolders(const QStringList& folders, QString* error);

    CardRatings ratings() const;
    qsizetype cards() const { return tallies_.size(); }

    // Reads the logs and writes the ratings file into the folder; the summary line, or nothing
    // with *error.
    static std::optional<QString> build(const QStringList& logFolders, const QString& outFolder, QStringList* warnings,
                                        QString* error);

private:
    struct Tally {
        int seen = 0;
        int taken = 0;
        double shareSum = 0;
    };
    QHash<QString, Tally> tallies_;
};
