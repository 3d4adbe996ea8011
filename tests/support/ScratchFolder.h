#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder for the tests of a failing disk. As root (CI) it is a small filesystem of its own
// (tmpfs) that can be filled up or made read-only by a read-only mount; as a user it is a plain
// folder that can be made read-only by its permissions but never filled. Each call that
// cannot be done here returns why, for QSKIP; an empty text means done.
class ScratchFolder {
public:
    explicit ScratchFolder(int kib = 256)
    {
        const QByteArray where = QFile::encodeName(dir_.path());
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0700";
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~ScratchFolder()
    {
        unlock();
        for (const QString& name : std::as_const(immutable_))
            setImmutable(filePath(name), false);
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    bool isOwnFilesystem() const { return mounted_; }

    // Everything in the folder, hidden files included, the filler left out.
    QStringList entries() const
    {
        QStringList names = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QString::fromLatin1(kFiller));
        return names;
    }

    // Takes every free block of the filesystem.
    QString fill()
    {
        if (!mounted_)
            return QStringLiteral("a full filesystem needs a mount of its own (root)");
        const int fd = ::open(QFile::encodeName(filePath(QString::fromLatin1(kFiller))).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return QStringLiteral("the filler cannot be made");
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
        return QString();
    }
    // Frees what fill() took.
    void release() { QFile::remove(filePath(QString::fromLatin1(kFiller))); }

    // Makes the folder read-only: a read-only mount as root, its permissions as a user.
    QString lock()
    {
        if (mounted_) {
            if (::mount(nullptr, QFile::encodeName(path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
                return QStringLiteral("the folder's filesystem cannot be remounted read-only");
            locked_ = true;
            return QString();
        }
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        locked_ = true;
        QFile probe(filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            unlock();
            return QStringLiteral("this user writes into read-only folders and cannot mount one");
        }
        return QString();
    }
    void unlock()
    {
        if (!locked_)
            return;
        locked_ = false;
        if (mounted_)
            ::mount(nullptr, QFile::encodeName(path()).constData(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr);
        else
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Makes one file of the folder read-only: immutable as root (who may write any file whose
    // permissions say no), by its permissions as a user.
    QString lockFile(const QString& name)
    {
        if (::geteuid() != 0) {
            QFile::setPermissions(filePath(name), QFileDevice::ReadOwner);
            return QString();
        }
        if (!setImmutable(filePath(name), true))
            return QStringLiteral("this filesystem cannot make a file immutable");
        immutable_.append(name);
        return QString();
    }

private:
    static constexpr const char* kFiller = "filler";

    static bool setImmutable(const QString& path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QTemporaryDir dir_;
    bool mounted_ = false;
    bool locked_ = false;
    QStringList immutable_;
};
