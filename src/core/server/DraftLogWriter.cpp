/*
 * Gathers a finished draft's names, time and target folder on the caller's thread, then hands them
 * to a worker thread that writes the files. The outcome comes back through the thread's finished
 * signal and leaves as written or failed.
 */
#include "core/server/DraftLogWriter.h"

#include "core/draft/Seating.h"
#include "core/server/DraftLog.h"
#include "core/server/PlayerTable.h"
#include "core/shell/Clock.h"
#include "core/shell/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>

DraftLogWriter::DraftLogWriter(const Settings& settings, QObject* parent) : QObject(parent), settings_(settings) {}

DraftLogWriter::~DraftLogWriter()
{
    // Logs on their way to the disk are finished first; nobody is told any more.
    if (thread_) {
        // Cutting the finished handler also cuts its deleteLater, so the thread is deleted here
        // once wait returns.
        thread_->disconnect(this);
        thread_->wait();
        delete thread_;
    }
}

QString DraftLogWriter::logFolder() const
{
    if (!logFolder_.isEmpty())
        return logFolder_;
    // A save path that is unset or not a folder gives way to the working directory.
    QString decks = settings_.read(Keys::kSavePath);
    if (decks.isEmpty() || !QFileInfo(decks).isDir())
        decks = QDir::currentPath();
    return QDir(decks).filePath(DraftLog::kFolder);
}

void DraftLogWriter::write(const DraftRecord& record, const PlayerTable& players, const Seating& seating,
                           const QStringList& packSets)
{
    QStringList namesBySeat;
    // Seats hold slots from 1, player rows count from 0: slot 3 reads row 2.
    for (int seat = 0; seat < seating.playerCount; ++seat)
        namesBySeat.append(players.playerName(seating.slotOfSeat[seat] - 1));
    const QDateTime when = clock_ ? clock_->now() : QDateTime::currentDateTime();
    const QString folder = logFolder();
    auto result = std::make_shared<DraftLog::Written>();
    // Captures by value, so the worker has its own copy of the record.
    QThread* thread = QThread::create(
        [=] { *result = DraftLog::write(folder, record, namesBySeat, packSets, when); });
    thread_ = thread;
    connect(thread, &QThread::finished, this, [this, thread, result] {
        if (thread_ == thread)
            thread_ = nullptr;
        thread->deleteLater();
        if (result->ok())
            emit written(result->folder);
        else
            emit failed(result->outcome.path, result->outcome.reason);
    });
    thread->start();
}
