#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The one way the program writes a file. The bytes go to a temporary file in the target's
// folder; every write is checked, the file is synced, renamed over the old one and the folder
// synced. Until the rename the old file stays exactly as it was, so a full disk, a read-only
// folder or a killed process leaves either the old file or the new one in full, never a part.
namespace FileWriter {

// What became of a write: success, or the path at fault and why.
struct Outcome {
    QString path;    // the file at fault; empty on success
    QString reason;  // the system's words ("No space left on device"); empty on success

    bool ok() const { return reason.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // "<path>: cannot be written: <reason>", for a tool's error line or a status line.
    QString message() const;
};

// Replaces (or creates) the file at `path` with `bytes`. An existing file that may not be
// written (read-only) is refused, as is a path that names a folder. Missing folders are not
// made. A symbolic link is followed: the file it points at is replaced, the link stays.
Outcome write(const QString& path, const QByteArray& bytes);

// Several files that replace their old ones together: every one is written in full and synced
// before the first is renamed into place, so a failure while writing leaves all the old files
// as they were. Returns the first failure. Only a rename refused after the others went through
// (the folder changed under the writer) can leave some files new and the rest old.
Outcome writeBatch(const QList<std::pair<QString, QByteArray>>& files);

} // namespace FileWriter
