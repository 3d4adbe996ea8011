/*
 * Picks the details of wanted cards out of large JSON files without turning a whole file into
 * objects. A byte scanner finds where the members of an object begin and end, addFile decides from
 * them which layout it has, and the stretches it chooses go through the JSON parser to take. Kept
 * cards gather in one hash across calls, and the first entry under a key stays, so the order in
 * which files are added decides whose details win. Wanted keys have to be made with keyOf, as
 * lookups are, or the two will not meet.
 */
#include "core/cards/install/CardDetails.h"

#include "core/cards/install/SetCompiler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

QString CardDetails::keyOf(const QString& name)
{
    static const QRegularExpression slashes(QStringLiteral("\\s*/+\\s*"));
    QString key = SetCompiler::plainText(name).simplified().toCaseFolded();
    // Spaces around the slashes go with them: "Fire // Ice" is "fire // ice" by now and becomes
    // "fire/ice", the same key as for "Fire/Ice".
    if (key.contains(QLatin1Char('/')))
        key.replace(slashes, QStringLiteral("/"));
    return key;
}

void CardDetails::take(const QJsonObject& card, const QSet<QString>& wantedKeys)
{
    // A further face is listed under the card's full name as well: the front face speaks for it.
    const QString side = card.value(QLatin1String("side")).toString();
    if (!side.isEmpty() && side != QLatin1String("a"))
        return;
    const QString name = card.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        return;
    // Counts a card whether or not it is wanted, since addFile tells card data from other JSON by
    // whether this number grew.
    ++seen_;
    // A list may give the full name or the front face alone, so "Fire // Ice" is filed under
    // "fire/ice" and under "fire". Empty keys are skipped below.
    const QString keys[] = {
        keyOf(name),
        name.contains(QLatin1String("//")) ? keyOf(name.section(QLatin1String("//"), 0, 0)) : QString(),
        keyOf(card.value(QLatin1String("faceName")).toString()),
    };
    for (const QString& key : keys) {
        if (!key.isEmpty() && wantedKeys.contains(key) && !byKey_.contains(key))
            byKey_.insert(key, card);
    }
}

namespace {

// Finds the members of a JSON object without building it, so a file of all cards is turned
// into objects only where a wanted card stands.
class JsonScanner {
public:
    explicit JsonScanner(const QByteArray& bytes) : bytes_(bytes) {}

    struct Member {
        QString key;
        qsizetype begin = 0;  // the value's first byte
        qsizetype end = 0;    // one past its last
    };

    // The members of the object that begins at pos, or nothing when the text there is not one.
    std::optional<QList<Member>> members(qsizetype pos)
    {
        // A call starts afresh at pos, so one scanner can read the outer object and then step into
        // one of its values. After a failure pos_ stays where the scan stopped, and addFile
        // reports it as the byte position.
        pos_ = pos;
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        QList<Member> list;
        skipSpace();
        if (take('}'))
            return list;
        // Each round reads a key, a colon and a value. A comma must be followed by another key, so
        // a trailing comma makes the object unreadable.
        for (;;) {
            skipSpace();
            const qsizetype keyBegin = pos_;
            if (!skipString())
                return std::nullopt;
            Member m;
            m.key = keyText(keyBegin, pos_);
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            skipSpace();
            m.begin = pos_;
            if (!skipValue())
                return std::nullopt;
            m.end = pos_;
            list.append(m);
            skipSpace();
            if (take('}'))
                return list;
            if (!take(','))
                return std::nullopt;
        }
    }

    qsizetype position() const { return pos_; }
    // Past the end this gives a zero byte, which lets take(char) fail there without a bounds check
    // of its own.
    char at(qsizetype i) const { return i < bytes_.size() ? bytes_.at(i) : '\0'; }

private:
    bool take(char c)
    {
        if (at(pos_) != c)
            return false;
        ++pos_;
        return true;
    }
    void skipSpace()
    {
        while (pos_ < bytes_.size() && (at(pos_) == ' ' || at(pos_) == '\n' || at(pos_) == '\r' || at(pos_) == '\t'))
            ++pos_;
    }
    bool skipString()
    {
        if (!take('"'))
            return false;
        while (pos_ < bytes_.size()) {
            const char c = bytes_.at(pos_++);
            // The escaped byte is stepped over unread, so \" does not end the string. A backslash
            // as the very last byte puts pos_ one past the end, which the loop condition and at()
            // both bear.
            if (c == '\\')
                ++pos_;
            else if (c == '"')
                return true;
        }
        return false;
    }
    // Strings, numbers, words and nested containers, their brackets counted outside strings.
    bool skipValue()
    {
        const char first = at(pos_);
        if (first == '"')
            return skipString();
        // Numbers and words run to the next separator. Their spelling is not checked here; a bad
        // one is noticed only if the value is parsed later.
        if (first != '{' && first != '[') {
            while (pos_ < bytes_.size() && !QByteArrayView(",}] \t\r\n").contains(at(pos_)))
                ++pos_;
            return true;
        }
        // Both kinds of bracket share one count: [{"a":1}] goes 1, 2, 1, 0 and ends at its last
        // byte.
        int depth = 0;
        while (pos_ < bytes_.size()) {
            const char c = at(pos_);
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++pos_;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }
    QString keyText(qsizetype begin, qsizetype end) const
    {
        const QByteArray token = bytes_.mid(begin, end - begin);
        // Without a backslash it is enough to cut off the two quotes. A key with an escape goes
        // through the JSON parser, inside an array because a document has an array or object at
        // its top.
        if (!token.contains('\\'))
            return QString::fromUtf8(token.mid(1, token.size() - 2));
        return QJsonDocument::fromJson('[' + token + ']').array().at(0).toString();
    }

    // Only a reference, so the byte array must outlive the scanner.
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

} // namespace

bool CardDetails::addFile(const QString& path, const QSet<QString>& wantedKeys, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    JsonScanner scanner(bytes);
    const auto broken = [&](qsizetype at, const QString& reason = QStringLiteral("not a card-data object")) {
        *error = QStringLiteral("%1: not readable JSON: %2 at byte %3").arg(path, reason).arg(at);
        return false;
    };
    // One value of the file as JSON, or null with *error.
    const auto parsed = [&](const JsonScanner::Member& m, QJsonValue* value) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson('[' + bytes.mid(m.begin, m.end - m.begin) + ']', &parseError);
        // The added "[" shifts the parser's offsets by one: an error at offset 5 of a value
        // beginning at byte 100 is byte 104 of the file.
        if (parseError.error != QJsonParseError::NoError)
            return broken(m.begin + parseError.offset - 1, parseError.errorString());
        *value = doc.array().at(0);
        return true;
    };

    std::optional<QList<JsonScanner::Member>> members = scanner.members(0);
    if (!members)
        return broken(scanner.position());
    // The card data is in "data"; a bare set object is taken as well.
    for (const JsonScanner::Member& m : *members) {
        if (m.key == QLatin1String("data") && scanner.at(m.begin) == '{') {
            // This replaces the list the loop is walking, so the loop must be left straight
            // afterwards and m not be used again.
            members = scanner.members(m.begin);
            if (!members)
                return broken(scanner.position());
            break;
        }
    }

    // seen_ runs on from file to file, so only its growth shows whether this one held cards.
    const qsizetype before = seen_;
    const auto takeAll = [&](const QJsonArray& cards) {
        for (const QJsonValue& card : cards)
            take(card.toObject(), wantedKeys);
    };
    const auto cards = std::find_if(members->cbegin(), members->cend(), [&](const JsonScanner::Member& m) {
        return m.key == QLatin1String("cards") && scanner.at(m.begin) == '[';
    });
    if (cards != members->cend()) {
        QJsonValue value;
        if (!parsed(*cards, &value))
            return false;
        takeAll(value.toArray());  // a set's file
    } else {
        for (const JsonScanner::Member& m : *members) {
            QJsonValue value;
            if (scanner.at(m.begin) == '[') {
                // A card by its full name: its faces, read only when the card is wanted.
                const bool wanted = wantedKeys.contains(keyOf(m.key))
                                    || wantedKeys.contains(keyOf(m.key.section(QLatin1String("//"), 0, 0)));
                if (!wanted) {
                    // Counted without being parsed, so a file of all cards that has none of the
                    // wanted ones still passes as card data.
                    ++seen_;
                    continue;
                }
                if (!parsed(m, &value))
                    return false;
                takeAll(value.toArray());
            } else if (scanner.at(m.begin) == '{') {
                // A set by its code, in the file of all printings.
                if (!parsed(m, &value))
                    return false;
                if (value.toObject().value(QLatin1String("cards")).isArray())
                    takeAll(value.toObject().value(QLatin1String("cards")).toArray());
            }
        }
    }
    if (seen_ == before) {
        *error = QStringLiteral("%1: holds no card data (a set's \"data.cards\", or cards by name in \"data\")")
                     .arg(path);
        return false;
    }
    return true;
}

const QJsonObject* CardDetails::find(const QString& name) const
{
    // The result points into the hash, so it holds only until the next addFile or the end of this
    // object; copy the card to keep it longer.
    const auto found = byKey_.constFind(keyOf(name));
    return found == byKey_.cend() ? nullptr : &*found;
}
