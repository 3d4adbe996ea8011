#include "core/shell/FileWriter.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace FileWriter {

QString Outcome::message() const { return QStringLiteral("%1: cannot be written: %2").arg(path, reason); }

namespace {

// One file on its way: the temporary file holds the whole new content before it is renamed.
struct Pending {
    QString path;         // as the caller named it, for the report
    QByteArray target;    // the file to replace, links followed
    QByteArray folder;    // the target's folder, synced after the rename
    QByteArray temporary; // empty until the temporary file exists
};

QString reasonFor(int error) { return qt_error_string(error); }

Outcome failure(const QString& path, const QString& reason) { return {path, reason}; }

// A name beside the target that no other writer picks: hidden, so a folder listing of "*.dec"
// or "*.nd" never shows a file on its way, and numbered by process and call.
QByteArray temporaryName(const QByteArray& target, int attempt)
{
    static QAtomicInteger<quint64> calls;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    return folder + '.' + name + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-' +
           QByteArray::number(calls.fetchAndAddRelaxed(1)) + '-' + QByteArray::number(attempt);
}

int retryOnInterrupt(const auto& call)
{
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Writes the bytes to a fresh temporary file beside the target and syncs it. On failure the
// temporary file is gone again.
Outcome stage(Pending& file, const QByteArray& bytes)
{
    if (file.path.isEmpty())
        return failure(file.path, QStringLiteral("no file name"));
    const QFileInfo info(file.path);
    if (info.fileName().isEmpty())
        return failure(file.path, QStringLiteral("no file name"));
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    file.target = QFile::encodeName(target);
    file.folder = QFile::encodeName(QFileInfo(target).absolutePath());

    struct stat old {};
    const bool exists = ::stat(file.target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return failure(file.path, QStringLiteral("it is a folder"));
    if (exists && ::access(file.target.constData(), W_OK) != 0)
        return failure(file.path, reasonFor(errno));

    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        file.temporary = temporaryName(file.target, attempt);
        fd = retryOnInterrupt([&] { return ::open(file.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        file.temporary.clear();
        return failure(file.path, reasonFor(error));
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(file.temporary.constData());
        file.temporary.clear();
        return failure(file.path, reasonFor(error));
    };
    // The new file keeps the old one's permissions, as an edit in place would.
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(ENOSPC);
        data += n;
        left -= n;
    }
    if (retryOnInterrupt([&] { return ::fsync(fd); }) != 0)
        return fail(errno);
    // Some filesystems report a lost write only at the close; the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR) {
        const int error = errno;
        ::unlink(file.temporary.constData());
        file.temporary.clear();
        return failure(file.path, reasonFor(error));
    }
    return {};
}

void discard(std::vector<Pending>& files)
{
    for (Pending& file : files) {
        if (!file.temporary.isEmpty())
            ::unlink(file.temporary.constData());
        file.temporary.clear();
    }
}

// The rename is on disk only once its folder is.
Outcome syncFolder(const Pending& file)
{
    const int fd = retryOnInterrupt([&] { return ::open(file.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return failure(file.path, reasonFor(errno));
    const int synced = retryOnInterrupt([&] { return ::fsync(fd); });
    const int error = errno;
    ::close(fd);
    // A filesystem that cannot sync a folder has nothing more to make durable.
    if (synced != 0 && error != EINVAL && error != ENOTSUP)
        return failure(file.path, reasonFor(error));
    return {};
}

} // namespace

Outcome write(const QString& path, const QByteArray& bytes) { return writeBatch({{path, bytes}}); }

Outcome writeBatch(const QList<std::pair<QString, QByteArray>>& files)
{
    std::vector<Pending> pending(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        pending[size_t(i)].path = files.at(i).first;
        if (Outcome staged = stage(pending[size_t(i)], files.at(i).second); !staged) {
            discard(pending);
            return staged;
        }
    }
    for (Pending& file : pending) {
        if (::rename(file.temporary.constData(), file.target.constData()) != 0) {
            const Outcome renamed = failure(file.path, reasonFor(errno));
            discard(pending);
            return renamed;
        }
        file.temporary.clear();
    }
    QSet<QByteArray> synced;
    for (const Pending& file : pending) {
        if (synced.contains(file.folder))
            continue;
        synced.insert(file.folder);
        if (Outcome folder = syncFolder(file); !folder)
            return folder;
    }
    return {};
}

} // namespace FileWriter
