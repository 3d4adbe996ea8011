/*
 * Finds a set's data file from the set's name and turns its bytes into pack counts and rarity
 * pools, or into the card list of a cube. A name is shortened to a stem, checked, and looked for
 * folder by folder; the bytes found there go through SetRecordReader, which never fails but
 * remembers that it ran short. The parsers rely on that memory to tell a cut-off file from a bad
 * marker. Failure comes back as an empty optional, with the reason in the caller's problem text
 * where one is given. The rest orders the installed sets by key and answers small questions about
 * markers and names.
 */
#include "core/cards/SetData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace {
// A name as a message box can show it: a control character would break the line or vanish.
QString shown(QString name)
{
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return name;
}
} // namespace

qint16 SetRecordReader::readInt16()
{
    // The low byte comes first: bytes 2C 01 give 0x012C, which is 300. A missing byte counts as
    // zero.
    quint16 value = 0;
    for (int i = 0; i < 2; ++i) {
        if (pos_ < bytes_.size())
            value |= quint16(quint8(bytes_.at(pos_))) << (8 * i);
        else
            ranShort_ = true;
        // The position stops at the size, so readString can subtract it from the size without
        // going below zero.
        pos_ = qMin<qsizetype>(pos_ + 1, bytes_.size());
    }
    return qint16(value);
}

QString SetRecordReader::readString()
{
    // The byte count is unsigned: a rules text may be longer than 32767 bytes.
    const quint16 length = quint16(readInt16());
    // A length of 10 with 4 bytes left yields those 4 and marks the reader as short. Latin-1 has
    // one byte per character, so bytes and characters count alike.
    const qsizetype available = qMin<qsizetype>(length, bytes_.size() - pos_);
    if (available < length)
        ranShort_ = true;
    const QString text = QString::fromLatin1(bytes_.constData() + pos_, available);
    pos_ += available;
    return text;
}

CardRecord SetRecordReader::readRecord()
{
    // Each read moves the position, so these statements must stay in the order the strings have in
    // the file.
    CardRecord r;
    r.name = readString();
    r.marker = readString();
    r.colour = readString();
    r.cost = readString();
    r.type = readString();
    r.text = readString();
    r.powerToughness = readString();
    return r;
}

QString SetData::fileStem(const QString& setName)
{
    // Spaces go before the cut, so they don't use up any of the eight characters. Names that agree
    // in their first eight other characters share one file.
    QString stem = setName;
    stem.remove(QLatin1Char(' '));
    return stem.left(8);
}

bool SetData::isPlainStem(const QString& stem)
{
    if (stem.isEmpty() || stem.contains(QLatin1String("..")))
        return false;
    for (const QChar c : stem) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    }
    return true;
}

QString SetData::userSetsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quillmoor/sets");
}

QStringList SetData::searchFolders(const QString& folder)
{
    if (!folder.isEmpty())
        return {folder};
    QStringList folders{QDir::currentPath()};
    // Both paths are cleaned before they are compared, so a different spelling of the same path
    // does not list the folder twice. Links are not resolved.
    const QString user = QDir::cleanPath(userSetsFolder());
    if (QDir::cleanPath(folders.first()) != user)
        folders.append(user);
    return folders;
}

QString SetData::lookedIn(const QStringList& folders)
{
    // With a single folder there is no choice to explain, and the message stays as it is.
    if (folders.size() < 2)
        return QString();
    QStringList shown;
    for (const QString& f : folders)
        shown.append(QDir::toNativeSeparators(f));
    const QString last = shown.takeLast();
    return QStringLiteral(" (looked in %1 and %2)").arg(shown.join(QStringLiteral(", ")), last);
}

QString SetData::filePath(const QString& setName, const QString& extension, const QString& folder)
{
    const QString stem = fileStem(setName);
    if (!isPlainStem(stem))
        return QString();
    // The data file decides the folder, so that a set's sheet never comes from another copy.
    const QStringList folders = searchFolders(folder);
    for (const QString& f : folders) {
        if (QFileInfo::exists(QDir(f).filePath(stem + kDataExtension)))
            return QDir(f).filePath(stem + extension);
    }
    return QDir(folders.first()).filePath(stem + extension);
}

bool SetData::isMarker(const QString& marker)
{
    return marker == QLatin1String("+") || marker == QLatin1String("=") || marker == QLatin1String("-")
           || marker == QLatin1String(".");
}

QString SetData::rarityText(const QString& marker)
{
    if (marker == QLatin1String("-"))
        return QStringLiteral("Common");
    if (marker == QLatin1String("="))
        return QStringLiteral("Uncommon");
    if (marker == QLatin1String("+"))
        return QStringLiteral("Rare");
    return QString();
}

std::optional<QByteArray> SetData::readFile(const QString& setName, const QString& folder)
{
    const QString path = filePath(setName, kDataExtension, folder);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, not nothing, so parsePools can tell "is empty" from
    // "cannot be read".
    return file.readAll();
}

std::optional<SetPools> SetData::loadPools(const QString& setName, const QString& folder, QString* problem)
{
    const std::optional<QByteArray> bytes = readFile(setName, folder);
    if (!bytes) {
        if (problem)
            *problem = kCannotBeRead + lookedIn(searchFolders(folder));
        return std::nullopt;
    }
    return parsePools(*bytes, problem);
}

std::optional<SetPools> SetData::parsePools(const QByteArray& bytes, QString* problem)
{
    const auto fail = [problem](const QString& text) -> std::optional<SetPools> {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    if (bytes.isEmpty())
        return fail(kIsEmpty);
    SetRecordReader reader(bytes);
    SetPools pools;
    // These three reads take up the kHeaderSize bytes that the cube functions skip, so the two
    // must agree. The numbers are signed and may be negative here.
    pools.rareCount = reader.readInt16();
    pools.uncommonCount = reader.readInt16();
    pools.commonCount = reader.readInt16();
    for (;;) {
        // Past the end every record reads empty, whose marker is no marker: a file without
        // END always stops here.
        const CardRecord r = reader.readRecord();
        // Stays null for ".", so such a card skips the size and wire tests below. The marker is
        // judged before the name, so the END record needs a known marker too.
        QStringList* pool = nullptr;
        if (r.marker == QLatin1String("+"))
            pool = &pools.rares;
        else if (r.marker == QLatin1String("="))
            pool = &pools.uncommons;
        else if (r.marker == QLatin1String("-"))
            pool = &pools.commons;
        else if (r.marker != QLatin1String("."))
            return fail(reader.ranShort() ? kNoEnd : kUnknownMarker.arg(shown(r.marker)));
        if (pool) {
            // Tested before the append: a pool may hold exactly 256 cards, and the 257th fails.
            if (pool->size() >= kMaxPoolSize)
                return fail(kPoolTooLarge.arg(kMaxPoolSize));
            if (!isWireSafe(r.entry()))
                return fail(kUnsafeEntry.arg(shown(r.name)));
            pool->append(r.entry());
        }
        if (r.name == kEndName)
            return pools;
    }
}

int CubeCards::size() const
{
    int total = 0;
    for (const CubeCard& card : cards)
        total += card.count;
    return total;
}

bool SetData::isCube(const QByteArray& bytes)
{
    SetRecordReader reader(bytes);
    reader.skip(kHeaderSize);
    const CardRecord first = reader.readRecord();
    // A file shorter than the header is caught here too: the skip stops at its end, and the record
    // read after it runs short.
    return !reader.ranShort() && first.name == kCubeMark && first.marker == QLatin1String(".");
}

std::optional<CubeCards> SetData::loadCube(const QString& setName, const QString& folder, QString* problem)
{
    const std::optional<QByteArray> bytes = readFile(setName, folder);
    if (!bytes) {
        if (problem)
            *problem = kCannotBeRead;
        return std::nullopt;
    }
    return parseCube(*bytes, problem);
}

std::optional<CubeCards> SetData::parseCube(const QByteArray& bytes, QString* problem)
{
    const auto fail = [problem](const QString& text) -> std::optional<CubeCards> {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    // Read as a set first, so a cube is broken exactly where a set would be.
    const std::optional<SetPools> pools = parsePools(bytes, problem);
    if (!pools)
        return std::nullopt;
    if (!isCube(bytes))
        return fail(QStringLiteral("is not a cube"));
    SetRecordReader reader(bytes);
    reader.skip(kHeaderSize);
    reader.readRecord();  // the mark
    CubeCards cube;
    cube.packSize = pools->rareCount + pools->uncommonCount + pools->commonCount;
    // Holds indexes, not pointers, because the list may move its cards as it grows.
    QHash<QString, qsizetype> at;  // entry -> its place in the list
    // Sure to end: parsePools has already found an END record in these same bytes.
    for (;;) {
        const CardRecord r = reader.readRecord();
        if (r.name == kEndName)
            return cube;
        if (r.marker != QLatin1String("."))
            return fail(kCubeBroken.arg(shown(r.marker)));
        // parsePools does not test cards marked ".", so a cube's entries get their wire test here.
        if (!isWireSafe(r.entry()) || r.name.isEmpty())
            return fail(kUnsafeEntry.arg(shown(r.name)));
        // A repeat raises the count at the first place: records A, B, A give A twice, then B once.
        if (const auto found = at.constFind(r.entry()); found != at.cend()) {
            ++cube.cards[*found].count;
            continue;
        }
        at.insert(r.entry(), cube.cards.size());
        cube.cards.append({r.entry(), 1});
    }
}

bool SetData::isWireSafe(const QString& entry)
{
    for (const QChar c : entry) {
        if (c == QLatin1Char('|') || c == QLatin1Char('~') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool SetData::keyBefore(const QString& a, const QString& b)
{
    // Only 0 to 9 count as digits; QChar::isDigit would also accept those of other scripts.
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a.at(endA)))
                ++endA;
            while (endB < b.size() && isDigit(b.at(endB)))
                ++endB;
            // The same number however many zeros lead it: compare without them.
            qsizetype startA = i;
            qsizetype startB = j;
            // Stops one short of the end, so that "000" keeps a single "0" instead of becoming
            // empty.
            while (startA + 1 < endA && a.at(startA) == QLatin1Char('0'))
                ++startA;
            while (startB + 1 < endB && b.at(startB) == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            // Without leading zeros the longer run is the larger number, so 9 comes before 10.
            // Nothing is converted to an integer, so no run is too long to compare.
            if (lengthA != lengthB)
                return lengthA < lengthB;
            const int digits = QStringView(a).sliced(startA, lengthA).compare(QStringView(b).sliced(startB, lengthB));
            if (digits != 0)
                return digits < 0;
            // Each index skips its own run, as equal numbers may differ in length: after "01" and
            // "1" they stand at 2 and 1.
            i = endA;
            j = endB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // At least one key is used up here, and the one with less left comes first. What remains is
    // compared, not the full sizes: "01" and "1a" are equally long, but "01" has nothing left.
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Equal but for leading zeros ("01" and "1"): the store's own order settles it.
    return a.compare(b) < 0;
}

QStringList SetData::installedSets(const QList<QPair<QString, QString>>& section)
{
    QList<QPair<QString, QString>> entries = section;
    // Sorts a copy, and entries with the same key keep the order they had in the section.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& x, const auto& y) { return keyBefore(x.first, y.first); });
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.second);
    return names;
}

bool SetData::bringsSnow(const QString& setName)
{
    // Compares the full set name, case included, not the file stem.
    return setName == QLatin1String("Ice Age") || setName == QLatin1String("Alliances");
}
