#pragma once

#include "core/draft/DraftRecord.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class PlayerTable;
class QThread;
class Settings;
struct Seating;

// Writes the draft logs when the draft ends, on a thread of its own so that the last pick's
// messages never wait on the disk. Destroying it waits for logs still on their way.
class DraftLogWriter : public QObject {
    Q_OBJECT
public:
    explicit DraftLogWriter(const Settings& settings, QObject* parent = nullptr);
    ~DraftLogWriter() override;

    // The moment in the logs' header and names; without a clock, the local time.
    void setClock(const Clock* clock) { clock_ = clock; }
    // Where the logs go; empty (the default): "draftlogs" beside the deck files, in the folder
    // the save dialog opens in.
    void setLogFolder(const QString& folder) { logFolder_ = folder; }
    QString logFolder() const;

    // Every seated player's log, under the names the players have now; packSets: the set of
    // packs 1..6.
    void write(const DraftRecord& record, const PlayerTable& players, const Seating& seating,
               const QStringList& packSets);

signals:
    // The logs went into `folder`; failed: the file or folder not written, and why. Either
    // way the folder holds no part of the draft's logs without a note saying so.
    void written(const QString& folder);
    void failed(const QString& path, const QString& reason);

private:
    const Settings& settings_;
    const Clock* clock_ = nullptr;
    QString logFolder_;
    QThread* thread_ = nullptr;  // the logs being written, if any
};
