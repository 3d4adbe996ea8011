#include "core/cards/SetData.h"

#include <QDir>
#include <QFile>

qint16 SetRecordReader::readInt16()
{
    quint16 value = 0;
    for (int i = 0; i < 2; ++i) {
        if (pos_ < bytes_.size())
            value |= quint16(quint8(bytes_.at(pos_))) << (8 * i);
        pos_ = qMin<qsizetype>(pos_ + 1, bytes_.size());
    }
    return qint16(value);
}

QString SetRecordReader::readString()
{
    // The byte count is unsigned: a rules text may be longer than 32767 bytes.
    const quint16 length = quint16(readInt16());
    const qsizetype available = qMin<qsizetype>(length, bytes_.size() - pos_);
    const QString text = QString::fromLatin1(bytes_.constData() + pos_, available);
    pos_ += available;
    return text;
}

CardRecord SetRecordReader::readRecord()
{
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

QString SetData::filePath(const QString& setName, const QString& extension, const QString& folder)
{
    const QString stem = fileStem(setName);
    if (!isPlainStem(stem))
        return QString();
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    return dir.filePath(stem + extension);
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
    return file.readAll();
}

std::optional<SetPools> SetData::loadPools(const QString& setName, const QString& folder)
{
    const std::optional<QByteArray> bytes = readFile(setName, folder);
    if (!bytes)
        return std::nullopt;
    return parsePools(*bytes);
}

std::optional<SetPools> SetData::parsePools(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    SetRecordReader reader(bytes);
    SetPools pools;
    pools.rareCount = reader.readInt16();
    pools.uncommonCount = reader.readInt16();
    pools.commonCount = reader.readInt16();
    for (;;) {
        // Past the end every record reads empty, whose marker is no marker: a file without
        // END always stops here.
        const CardRecord r = reader.readRecord();
        QStringList* pool = nullptr;
        if (r.marker == QLatin1String("+"))
            pool = &pools.rares;
        else if (r.marker == QLatin1String("="))
            pool = &pools.uncommons;
        else if (r.marker == QLatin1String("-"))
            pool = &pools.commons;
        else if (r.marker != QLatin1String("."))
            return std::nullopt;
        if (pool) {
            if (pool->size() >= kMaxPoolSize)
                return std::nullopt;
            pool->append(r.entry());
        }
        if (r.name == kEndName)
            return pools;
    }
}

bool SetData::bringsSnow(const QString& setName)
{
    return setName == QLatin1String("Ice Age") || setName == QLatin1String("Alliances");
}
