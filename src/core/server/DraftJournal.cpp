/*
 * Keeps a draft as a text file of lines split by bars, reads it back into Contents, and deals the
 * recorded packs again when a draft resumes. Events gather in unwritten_, writeOut moves them into
 * the file, and sync then wakes a second thread that waits for the disk. Lines given while no file
 * is open are dropped, so create or reopen comes first. The two threads share fd_ and the two
 * flags under mutex_; the other members belong to the caller's thread. To resume, the wholeBytes
 * found by read goes to reopen, and its draws go to JournaledPacks.
 */
#include "core/server/DraftJournal.h"

#include "core/cards/SetData.h"
#include "core/protocol/Wire.h"
#include "core/server/PlayerTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString DraftJournal::kSuffix = QStringLiteral(".journal");

namespace {

const QByteArray kHeader = "QUILLMOOR JOURNAL 1";
// A journal of a whole draft is a few hundred kilobytes; anything far beyond is not one.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

QByteArray number(int n) { return QByteArray::number(n); }
QByteArray flag(bool on) { return on ? "1" : "0"; }

// A field read from the disk: a small number, or nothing.
std::optional<int> field(const QList<QByteArray>& fields, int i, int low, int high)
{
    // A missing field gives nothing, just as a malformed one does, so callers may ask for their
    // fields before they check how many the line has.
    if (i >= fields.size())
        return std::nullopt;
    bool ok = false;
    const int n = fields.at(i).toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// Reads one whole line into the contents; false when it does not belong in a journal.
bool take(const QByteArray& line, DraftJournal::Contents& c, int& picksInRound, bool& opener0)
{
    // An empty line still splits into one empty field, so first() has something to return; that
    // field matches no kind and the line is refused.
    const QList<QByteArray> f = line.split('|');
    const QByteArray& kind = f.first();
    if (kind == "OPTS") {
        const auto packCount = field(f, 2, 1, Limits::kPacks);
        const auto timed = field(f, 3, 0, 1);
        const auto timeValue = field(f, 4, 0, DraftSetup::kMaxTimeValue);
        const auto fixSeats = field(f, 5, 0, 1);
        const auto real = field(f, 6, 0, 1);
        const std::optional<DraftType> type = f.size() > 1 && f.at(1).size() == 1
                                                  ? typeOfLetter(QLatin1Char(f.at(1).at(0)))
                                                  : std::nullopt;
        const auto cubePackSize = field(f, 7, DraftSetup::kMinCubePackSize, DraftSetup::kMaxCubePackSize);
        const auto boosterTimed = field(f, 8, 0, 1);
        const auto boosterSeconds = field(f, 9, DraftSetup::kMinBoosterSeconds, DraftSetup::kMaxBoosterSeconds);
        // Everything is checked before the first value is stored, so a refused OPTS line leaves
        // the setup as it was. The ten fields are the kind and nine values, in the order
        // startLines writes them.
        if (!packCount || !timed || !timeValue || !fixSeats || !real || !type || !cubePackSize || !boosterTimed
            || !boosterSeconds || f.size() != 10)
            return false;
        c.setup.cubePackSize = *cubePackSize;
        c.setup.boosterTimed = *boosterTimed == 1;
        c.setup.boosterSeconds = *boosterSeconds;
        c.setup.type = *type;
        c.setup.packCount = *packCount;
        c.setup.timed = *timed == 1;
        c.setup.timeValue = *timeValue;
        c.setup.fixSeats = *fixSeats == 1;
        c.realPacks = *real == 1;
        return true;
    }
    if (kind == "SETS") {
        if (f.size() != DraftSetup::kPackChoosers + 1)
            return false;
        c.setup.packSets.clear();
        for (int i = 1; i < f.size(); ++i)
            c.setup.packSets.append(QString::fromLatin1(f.at(i)));
        return true;
    }
    if (kind == "SEAT") {
        const auto seat = field(f, 1, 0, Seating::kMaxPlayers - 1);
        const auto slot = field(f, 2, 1, Limits::kSlots);
        // Seats must come in order from 0 without gaps, as playerCount doubles as the next seat
        // expected: after seats 0 and 1 only seat 2 is taken. A slot may hold one seat only. Slots
        // count from 1 in the file, while the arrays are indexed from 0.
        if (!seat || !slot || f.size() != 4 || *seat != c.seating.playerCount
            || c.seating.seatOfSlot[*slot - 1] >= 0)
            return false;
        const QString name = QString::fromLatin1(f.at(3));
        if (!Wire::nameRefusal(name).isEmpty())
            return false;
        c.seating.slotOfSeat[*seat] = *slot;
        c.seating.seatOfSlot[*slot - 1] = *seat;
        c.seating.playerCount = *seat + 1;
        c.names[*slot - 1] = name;
        return true;
    }
    if (kind == "KEY") {
        const auto slot = field(f, 1, 1, Limits::kSlots);
        if (!slot || f.size() != 3 || !Wire::isSeatKey(QString::fromLatin1(f.at(2))))
            return false;
        // A later KEY line for the same slot replaces the earlier one, so a key issued again
        // during the draft is the one read back.
        c.keys[*slot - 1] = QString::fromLatin1(f.at(2));
        return true;
    }
    if (kind == "ROUN") {
        const auto pack = field(f, 1, 1, Limits::kPacks);
        const auto opener = field(f, 2, 0, Seating::kMaxPlayers);
        if (!pack || !opener)
            return false;
        c.packNumber = *pack;
        // The pick count starts over with each round. Picks of earlier rounds stay in c.picks,
        // which spans the whole draft.
        picksInRound = 0;
        opener0 = *opener == 0;
        c.pickNumber = 1;
        return true;
    }
    if (kind == "PACK" || kind == "NONE") {
        const bool none = kind == "NONE";
        if (f.size() < 3 || (f.at(1) != "R" && f.at(1) != "N") || (f.at(2) != "0" && f.at(2) != "1"))
            return false;
        DraftJournal::Draw d{f.at(1) == "R", f.at(2) == "1", std::nullopt};
        if (!none) {
            // Every entry is ended by a bar, as on the wire.
            if (f.size() < 4 || !f.last().isEmpty())
                return false;
            QStringList entries;
            for (int i = 3; i < f.size() - 1; ++i) {
                // The pack goes to the players as it stands: an entry the wire cannot carry is damage.
                entries.append(QString::fromLatin1(f.at(i)));
                if (!SetData::isWireSafe(entries.last()))
                    return false;
            }
            d.pack = entries;
        } else if (f.size() != 3) {
            return false;
        }
        c.draws.append(d);
        return true;
    }
    if (kind == "PICK") {
        const auto seat = field(f, 1, 0, Seating::kMaxPlayers - 1);
        const auto row = field(f, 2, 0, 999);
        if (!seat || !row || f.size() != 3)
            return false;
        c.picks.append({*seat, *row});
        ++picksInRound;
        const int n = std::max(1, c.seating.playerCount);
        // With opener 0 a pick number covers one pick from every seat; otherwise each single pick
        // advances it. With 8 seats and opener 0, 7 picks give 7 / 8 + 1 = 1 and the eighth gives
        // 2; with another opener, 8 picks give 9.
        c.pickNumber = opener0 ? picksInRound / n + 1 : picksInRound + 1;
        return true;
    }
    if (kind == "OVER") {
        c.over = true;
        return f.size() == 1;
    }
    return false;
}

// Reads errno, so it must run before any other system call can change it.
QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

// Must stay in step with take, which reads these lines back: same field order, seats ascending,
// slots counted from 1.
QByteArray DraftJournal::startLines(const Contents& start)
{
    QByteArray out = kHeader + '\n';
    out += "OPTS|" + QByteArray(1, char(typeLetter(start.setup.type).unicode())) + '|' + number(start.setup.packCount)
         + '|' + flag(start.setup.timed) + '|' + number(start.setup.timeValue) + '|' + flag(start.setup.fixSeats) + '|'
         + flag(start.realPacks) + '|' + number(start.setup.cubePackSize) + '|' + flag(start.setup.boosterTimed) + '|'
         + number(start.setup.boosterSeconds) + '\n';
    out += "SETS";
    for (int i = 0; i < DraftSetup::kPackChoosers; ++i)
        out += '|' + start.setup.packSets.value(i).toLatin1();
    out += '\n';
    for (int seat = 0; seat < start.seating.playerCount; ++seat) {
        const int slot = start.seating.slotOfSeat[seat];
        out += "SEAT|" + number(seat) + '|' + number(slot) + '|' + start.names[slot - 1].toLatin1() + '\n';
    }
    for (int i = 0; i < Limits::kSlots; ++i) {
        if (!start.keys[i].isEmpty())
            out += "KEY|" + number(i + 1) + '|' + start.keys[i].toLatin1() + '\n';
    }
    return out;
}

std::optional<DraftJournal::Contents> DraftJournal::read(const QString& path, QString* error)
{
    const auto refuse = [&](const QString& why) -> std::optional<Contents> {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // Checked before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxBytes)
        return refuse(QStringLiteral("too large for a draft journal"));
    const QByteArray bytes = file.readAll();
    // The newline is part of the comparison, so a first line that merely begins with the header
    // text is refused.
    if (!bytes.startsWith(kHeader + '\n'))
        return refuse(QStringLiteral("not a draft journal"));

    Contents c;
    int picksInRound = 0;
    bool opener0 = true;
    // Reading starts behind the header and its newline. From here on wholeBytes moves only after a
    // line was accepted, so it always marks the end of the last good line, which is where reopen
    // cuts the file.
    qsizetype at = kHeader.size() + 1;
    c.wholeBytes = at;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        // A line without its end was being written when the host died: what came before stands.
        if (end < 0 || !take(bytes.mid(at, end - at), c, picksInRound, opener0)) {
            c.cutShort = true;
            break;
        }
        at = end + 1;
        c.wholeBytes = at;
        if (c.over)
            break;
    }
    // A journal that broke off within its opening lines cannot rebuild a table, even if the lines
    // it has are sound.
    if (c.seating.playerCount == 0 || c.setup.packSets.size() != DraftSetup::kPackChoosers)
        return refuse(QStringLiteral("the start of the draft is missing"));
    return c;
}

QString DraftJournal::newestUnfinished(const QString& folder)
{
    // Sorting by time puts the latest modified file first, so the first unfinished one found is
    // the answer. Files that cannot be read are passed over without a message.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QLatin1Char('*') + kSuffix}, QDir::Files, QDir::Time);
    for (const QFileInfo& info : files) {
        const std::optional<Contents> c = read(info.absoluteFilePath(), nullptr);
        if (c && !c->over)
            return info.absoluteFilePath();
    }
    return QString();
}

// The thread runs at once and uses the mutex, the condition and the flags. syncer_ is declared
// last in the class so that those exist before it starts.
DraftJournal::DraftJournal() : syncer_([this] { syncLoop(); }) {}

DraftJournal::~DraftJournal()
{
    // The gathered lines go into the file first. The descriptor is closed only after the join,
    // when the thread can no longer copy it.
    writeOut();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    syncer_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void DraftJournal::syncLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return syncWanted_ || stopping_; });
        if (syncWanted_) {
            // Cleared before the disk is waited for, so a request that arrives during the sync
            // sets it again and earns another pass. Requests that pile up meanwhile merge into
            // one.
            syncWanted_ = false;
            // A copy of the file's descriptor, synced without the lock: the pick path never waits.
            const int fd = fd_ >= 0 ? ::dup(fd_) : -1;
            if (fd >= 0) {
                lock.unlock();
                if (syncBegun)
                    syncBegun();
                ::fdatasync(fd);
                ::close(fd);
                lock.lock();
            }
        }
        // Looked at after the sync, so a request made just before the stop is still carried out.
        if (stopping_)
            return;
    }
}

bool DraftJournal::create(const QString& folder, const Contents& start)
{
    close();
    error_.clear();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("the folder cannot be made"));
        path_ = folder;
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    // O_EXCL refuses a name that exists, so no journal is overwritten. Two drafts begun in the
    // same second get the plain name and then one with "-2"; any failure other than a taken name
    // ends the search.
    for (int run = 1; run < 100 && fd_ < 0; ++run) {
        path_ = QDir(folder).filePath(QStringLiteral("draft %1%2%3")
                                          .arg(stamp, run > 1 ? QStringLiteral("-%1").arg(run) : QString(), kSuffix));
        const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST) {
            fail(systemReason());
            return false;
        }
        if (fd >= 0) {
            std::lock_guard lock(mutex_);
            fd_ = fd;
        }
    }
    if (fd_ < 0) {
        fail(QStringLiteral("no free name"));
        return false;
    }
    append(startLines(start));
    sync();
    // sync has written the lines to the file by now, so a failed write shows in error_ here.
    return error_.isEmpty();
}

bool DraftJournal::reopen(const QString& path, qint64 wholeBytes)
{
    close();
    error_.clear();
    path_ = path;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // The line cut short goes: what follows must start on a line of its own.
    if (fd < 0 || ::ftruncate(fd, wholeBytes) != 0) {
        // The reason is taken before the descriptor is closed, since close may change errno.
        fail(systemReason());
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    unsynced_ = true;  // what the earlier run wrote may not have reached the disk
    std::lock_guard lock(mutex_);
    fd_ = fd;
    return true;
}

void DraftJournal::append(const QByteArray& line)
{
    if (fd_ >= 0)
        unwritten_ += line;
}

void DraftJournal::writeOut()
{
    if (unwritten_.isEmpty() || fd_ < 0)
        return;
    unsynced_ = true;
    const char* data = unwritten_.constData();
    qsizetype left = unwritten_.size();
    while (left > 0) {
        // write may take only part: of 500 bytes it may accept 300, and the loop goes on with the
        // other 200. A call interrupted by a signal is repeated, and a result of 0 counts as
        // failure so that the loop cannot spin.
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // After a failure the journal is closed and later lines are dropped, while error_
            // keeps the reason. A line written in part has no newline, so read leaves it out.
            fail(systemReason());
            close();
            return;
        }
        data += n;
        left -= n;
    }
    unwritten_.resize(0);  // keeps its room for the next turn's lines
}

void DraftJournal::fail(const QString& reason)
{
    // Later failures tend to follow from the first, so only that one is kept until create or
    // reopen clears it.
    if (error_.isEmpty())
        error_ = path_ + QStringLiteral(": ") + reason;
}

void DraftJournal::sync()
{
    // This comes first because it is what sets unsynced_ when there are lines to write.
    writeOut();
    if (!unsynced_)
        return;
    unsynced_ = false;
    {
        std::lock_guard lock(mutex_);
        syncWanted_ = true;
    }
    wake_.notify_one();
}

void DraftJournal::close()
{
    // Lines still gathered are discarded, not written. A caller that wants them kept calls
    // writeOut first.
    unwritten_.clear();
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void DraftJournal::draw(const Draw& d)
{
    QByteArray line = d.pack ? "PACK|" : "NONE|";
    line += QByteArray(d.real ? "R|" : "N|") + flag(d.fellBack);
    if (d.pack) {
        line += '|';
        for (const QString& entry : *d.pack)
            line += entry.toLatin1() + '|';
    }
    append(line + '\n');
}

void DraftJournal::pick(int seat, int row)
{
    // The line most written: put straight into the turn's lines.
    if (fd_ < 0)
        return;
    unwritten_ += "PICK|";
    unwritten_ += number(seat);
    unwritten_ += '|';
    unwritten_ += number(row);
    unwritten_ += '\n';
}

void DraftJournal::round(int packNumber, int openerNumber)
{
    // The sync covers the lines before this round. The ROUN line itself waits in memory for the
    // next writeOut or sync.
    sync();
    append("ROUN|" + number(packNumber) + '|' + number(openerNumber) + '\n');
}

void DraftJournal::key(int slotIndex, const QString& key)
{
    append("KEY|" + number(slotIndex + 1) + '|' + key.toLatin1() + '\n');
}

void DraftJournal::over()
{
    append("OVER\n");
    sync();
}

void DraftJournal::remove()
{
    // close leaves path_ in place, so the file can still be found, even after a failed write
    // closed it.
    close();
    if (!path_.isEmpty())
        QFile::remove(path_);
}

DraftJournal::Draw JournaledPacks::nextReplayed(const QString& set)
{
    // The queue must not be empty; both callers check that first. A draw that made no pack is
    // replayed as such, and the maker is told nothing.
    DraftJournal::Draw d = queue_.takeFirst();
    if (d.pack)
        maker_.dealtBefore(set, *d.pack);
    return d;
}

std::optional<QStringList> JournaledPacks::randomPack(const QString& set)
{
    // A replayed pack is not written again, as the journal it came from already holds it.
    if (!queue_.isEmpty())
        return nextReplayed(set).pack;
    std::optional<QStringList> pack = maker_.randomPack(set);
    if (journal_)
        journal_->draw({false, false, pack});
    return pack;
}

RealPack JournaledPacks::realPack(const QString& set)
{
    if (!queue_.isEmpty()) {
        DraftJournal::Draw d = nextReplayed(set);
        // fellBack is passed on as recorded, so the caller gets the same answer as at the first
        // draw.
        return {std::move(d.pack), d.fellBack};
    }
    RealPack made = maker_.realPack(set);
    if (journal_)
        journal_->draw({true, made.fellBack, made.pack});
    return made;
}
