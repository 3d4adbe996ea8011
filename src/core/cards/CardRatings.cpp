/*
 * Converts card ratings between a name-ordered map and the tab-separated text of the ratings file.
 * parse() and file() apply the same name test, so a name that file() writes is one that parse()
 * accepts. A wrong first line or an unreadable file fails the whole load, whereas a bad line costs
 * just that line.
 */
#include "core/cards/CardRatings.h"

#include <QFile>
#include <QList>

#include <algorithm>

namespace {

const QString kCrlf = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');
const QString kColumns = QStringLiteral("# card, seen, taken, average share of the pack left when taken");

// A name that a line of the file can hold and give back.
bool writable(const QString& name)
{
    // A leading "#" would mark a comment, control characters include the tab and line ends that
    // separate fields, and characters above 0xFF have no Latin-1 byte.
    return !name.isEmpty() && name.size() <= CardRatings::kMaxNameLength && !name.startsWith(QLatin1Char('#'))
           && name == name.trimmed()
           && std::none_of(name.cbegin(), name.cend(),
                           [](QChar c) { return c.category() == QChar::Other_Control || c.unicode() > 0xFF; });
}

std::optional<int> count(const QString& text)
{
    // toInt() also reports failure for a number too large for int, so such a count is refused, not
    // wrapped.
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 0 ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::optional<CardRatings> CardRatings::parse(const QByteArray& bytes, QString* problem)
{
    // Splitting at LF and then dropping a CR accepts both line endings. The LF that ends the file
    // leaves an empty last line, which the field count below discards.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || QString::fromLatin1(lines.first()) != kFirstLine) {
        if (problem)
            *problem = QStringLiteral("is not a ratings file (its first line is not \"%1\")").arg(kFirstLine);
        return std::nullopt;
    }
    CardRatings ratings;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = QString::fromLatin1(lines.at(i)).split(kTab);
        // The column heading has no tabs, so it counts as one field and is skipped here.
        if (fields.size() != 4 || !writable(fields.at(0)))
            continue;
        const std::optional<int> seen = count(fields.at(1));
        const std::optional<int> taken = count(fields.at(2));
        bool ok = false;
        const double share = fields.at(3).toDouble(&ok);
        // Seen 4 with taken 5 is dropped, for example. The negated range test also refuses NaN,
        // which fails both comparisons.
        if (!seen || !taken || *taken > *seen || !ok || !(share >= 0 && share <= 1))
            continue;
        // When a name occurs twice, the later line wins.
        ratings.ratings_.insert(fields.at(0), CardRating{*seen, *taken, share});
    }
    return ratings;
}

std::optional<CardRatings> CardRatings::load(const QString& path, QString* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString why;
    std::optional<CardRatings> ratings = parse(file.readAll(), &why);
    if (!ratings && problem)
        *problem = path + QStringLiteral(": ") + why;
    return ratings;
}

std::optional<CardRating> CardRatings::of(const QString& name) const
{
    const auto found = ratings_.constFind(name);
    return found == ratings_.cend() ? std::nullopt : std::optional<CardRating>(*found);
}

QByteArray CardRatings::file() const
{
    QString text = kFirstLine + kCrlf + kColumns + kCrlf;
    for (auto it = ratings_.cbegin(); it != ratings_.cend(); ++it) {
        // set() takes any name, so the file can hold fewer cards than size() reports.
        if (!writable(it.key()))
            continue;
        // Rounding loses precision: a share of 1/15 is written as 0.067 and reads back as exactly
        // that.
        text += it.key() + kTab + QString::number(it->seen) + kTab + QString::number(it->taken) + kTab
                + QString::number(it->takenShare, 'f', 3) + kCrlf;
    }
    return text.toLatin1();
}
