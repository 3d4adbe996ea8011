/*
 * Compiles a card database's set JSON into a binary set data file and, on request, a text sheet
 * file. build reads through parseSource, which checks the set name, pack counts, cards and pool
 * sizes into one SetSource; dataFile and sheetFile then only serialise that set. Text must end as
 * Latin-1: common typography is made plain first, then the rest is either replaced with a warning
 * or, in strict mode, refused. A failing step returns nothing with *error set, and output is
 * written in one batch at the end, so a bad source writes no file.
 */
#include "core/cards/install/SetCompiler.h"

#include "core/cards/SheetFile.h"
#include "core/cards/install/FileBatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxStringBytes = 0xFFFF;  // a string's 2-byte byte count

bool fitsLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Card databases write dashes, quotes and bullets the single-byte files cannot hold; these
// few have a plain equivalent. Anything else outside Latin-1 is refused.
QString plainTypography(QString text)
{
    // The bullet becomes the Latin-1 middle dot, 0xB7. These swaps run before any Latin-1 fitting,
    // so they raise no warning and apply in strict mode too.
    static const std::array<std::pair<char16_t, const char*>, 10> kPlain = {{
        {u'\u2014', "-"}, {u'\u2013', "-"}, {u'\u2212', "-"}, {u'\u2018', "'"}, {u'\u2019', "'"},
        {u'\u201C', "\""}, {u'\u201D', "\""}, {u'\u2022', "\xB7"}, {u'\u2026', "..."}, {u'\u00A0', " "},
    }};
    for (const auto& [from, to] : kPlain)
        text.replace(QChar(from), QString::fromLatin1(to));
    return text;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// The nearest Latin-1 form of one character outside Latin-1.
QString nearestForm(char32_t c)
{
    // Tried before the Unicode decompositions: U+2122 would otherwise come out as a bare "TM", and
    // the other three have no decomposition and would end as "?".
    static const std::array<std::pair<char32_t, const char*>, 4> kSpelled = {{
        {U'\u2122', "(TM)"}, {U'\u221E', "inf"}, {U'\u2192', "->"}, {U'\uA789', ":"},
    }};
    for (const auto& [from, to] : kSpelled) {
        if (c == from)
            return QString::fromLatin1(to);
    }
    if (isMark(c))
        return QString();  // an accent on its own: the letter before it stays as it is
    const QString one = QString::fromUcs4(&c, 1);
    // An accented letter: its base letter with those of its accents that Latin-1 has
    // ("\u01D6", u with diaeresis and macron, gives u with diaeresis).
    const QList<uint> parts = one.normalized(QString::NormalizationForm_D).toUcs4();
    if (parts.size() > 1 && parts.first() <= 0xFF) {
        QString kept(QChar(char16_t(parts.first())));
        // Each accent is tried on the letter kept so far and dropped when the two do not compose
        // into one Latin-1 character. For U+0151, o with double acute, the pair composes back to
        // U+0151, above 0xFF, so a plain "o" stays.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const char32_t accent = parts.at(i);
            const QString tried = (kept + QString::fromUcs4(&accent, 1)).normalized(QString::NormalizationForm_C);
            if (tried.size() == 1 && tried.at(0).unicode() <= 0xFF)
                kept = tried;
        }
        return kept;
    }
    // A compatibility form (a ligature, a full-width or Roman-numeral letter) spelled plainly.
    const QString compatible = one.normalized(QString::NormalizationForm_KD);
    if (compatible != one) {
        QString plain;
        bool fits = true;
        // One part outside Latin-1 rejects the whole spelling, so no half-spelled text comes out.
        // The ligature U+FB01 gives "fi"; U+02DD, a spacing accent, leaves only a blank and ends
        // as "?".
        for (const uint part : compatible.toUcs4()) {
            if (isMark(part))
                continue;
            if (part > 0xFF) {
                fits = false;
                break;
            }
            plain += QChar(char16_t(part));
        }
        if (fits && !plain.trimmed().isEmpty())
            return plain;
    }
    return QStringLiteral("?");
}

// A text in its nearest Latin-1 form and what was changed ("\u2122" as "(TM)"), each
// character once.
struct Latin1Form {
    QString text;
    QStringList changes;
};

// Text that already fits is returned as it is, without normalising. Otherwise the loop walks code
// points, not UTF-16 units, so a character stored as a surrogate pair is replaced once, not twice.
Latin1Form latin1Form(const QString& text)
{
    if (fitsLatin1(text))
        return {text, {}};
    Latin1Form form;
    // Composed first, so a letter followed by its accent becomes the Latin-1 letter itself.
    for (const uint c : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        if (c <= 0xFF) {
            form.text += QChar(char16_t(c));
            continue;
        }
        const char32_t from = c;
        const QString to = nearestForm(from);
        form.text += to;
        const QString change = to.isEmpty()
                                   ? QStringLiteral("\"%1\" left out").arg(QString::fromUcs4(&from, 1))
                                   : QStringLiteral("\"%1\" as \"%2\"").arg(QString::fromUcs4(&from, 1), to);
        if (!form.changes.contains(change))
            form.changes.append(change);
    }
    return form;
}

// "name", "name and text", "name, type and text".
QString listed(const QStringList& items)
{
    if (items.size() <= 1)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

QString counted(qsizetype n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// C0 and C1 controls and DEL alike: clients delete CR and LF from what they receive, and no
// control character shows as text.
bool hasControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A JSON value that should be text: strings as they are, numbers written plainly ("power": 2).
QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    // The default number format adds no decimals: 2 gives "2" and 1.5 gives "1.5". Other kinds of
    // value, null included, give an empty text.
    if (v.isDouble())
        return QString::number(v.toDouble());
    return QString();
}

// A value that is no array gives an empty list, and an item that is no string an empty string,
// which the colour checks then refuse.
QStringList stringsOf(const QJsonValue& v)
{
    QStringList list;
    for (const QJsonValue& item : v.toArray())
        list.append(item.toString());
    return list;
}

// The basic land test comes first, so a basic land listed as common stays out of the common pool.
// Mythics share "+" with rares and are told apart by SetSource::mythics. No pool uses ".", which
// also takes unknown or missing rarities.
QString markerOf(const QString& rarity, const QStringList& types, const QStringList& supertypes)
{
    if (supertypes.contains(QLatin1String("Basic")) && types.contains(QLatin1String("Land")))
        return QStringLiteral(".");
    if (rarity == QLatin1String("common"))
        return QStringLiteral("-");
    if (rarity == QLatin1String("uncommon"))
        return QStringLiteral("=");
    if (rarity == QLatin1String("rare") || rarity == QLatin1String("mythic"))
        return QStringLiteral("+");
    return QStringLiteral(".");
}

// Why a card name cannot travel in a pack text, a message or a sheet line (empty when it can).
QString cardNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the card has no name");
    if (name.contains(QLatin1Char('|')) || name.contains(QLatin1Char('~')))
        return QStringLiteral("the name contains \"|\" or \"~\"");
    if (name.startsWith(QLatin1String("---")))
        return QStringLiteral("the name begins with \"---\"");
    if (name == SetData::kEndName)
        return QStringLiteral("\"END\" marks the end of the card list and cannot be a card's name");
    if (hasControl(name))
        return QStringLiteral("the name contains a control character");
    return QString();
}

// Splitmix64: the same print order on every machine for the same seed.
class SeededShuffle {
public:
    explicit SeededShuffle(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Fisher-Yates from the end: place i swaps with one of 0 to i. A list of n entries uses n - 1
    // numbers, and an empty one none, so a change in the draws here changes the sheets made from
    // the same seed.
    void shuffle(QStringList& list)
    {
        for (qsizetype i = list.size() - 1; i > 0; --i)
            list.swapItemsAt(i, qsizetype(next() % quint64(i + 1)));
    }

private:
    quint64 state_;
};

quint64 nameHash(const QString& name)
{
    quint64 h = 0xCBF29CE484222325ULL;  // FNV-1a
    for (const char c : name.toLatin1()) {
        // The cast matters where char is signed: a byte from 0x80 up would be sign-extended and
        // give another hash, and so another print order, on such machines.
        h ^= quint8(c);
        h *= 0x100000001B3ULL;
    }
    return h;
}

// Low byte first: 300 (0x012C) is written as 2C 01. The casts keep the low 16 bits, so string
// lengths from 32768 to 65535 keep their unsigned bit pattern.
void putInt16(QByteArray& out, int value)
{
    const quint16 v = quint16(qint16(value));
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Relies on fieldProblem having run. A text over 65535 bytes would get a truncated count but all
// its bytes, and everything after it in the file would be read out of step.
void putString(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    putInt16(out, int(bytes.size()));
    out.append(bytes);
}

// Nothing but this order tells the seven strings of a record apart, so it is part of the file
// format.
void putRecord(QByteArray& out, const CardRecord& r)
{
    for (const QString* field : {&r.name, &r.marker, &r.colour, &r.cost, &r.type, &r.text, &r.powerToughness})
        putString(out, *field);
}

// An absent key keeps the fallback, but null, "3" and 2.5 are refused. The range is tested before
// int(d), because converting a double too large for int is undefined.
std::optional<int> countOf(const QJsonObject& counts, const char* key, int fallback)
{
    const QJsonValue v = counts.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d > SetCompiler::kMaxPackSize || d != int(d))
        return std::nullopt;
    return int(d);
}

struct PoolOf {
    const char* rarity;
    QString marker;
    int SetSource::*count;
};

// The order is part of the sheet file: sheetFile fills sheet k from kPools[k] and writes counts
// and sizes as rare, uncommon, common. The rarity text is both the JSON key of the count and the
// word used in messages.
const std::array<PoolOf, 3> kPools = {{
    {"rare", QStringLiteral("+"), &SetSource::rareCount},
    {"uncommon", QStringLiteral("="), &SetSource::uncommonCount},
    {"common", QStringLiteral("-"), &SetSource::commonCount},
}};

// The source's set object: MTGJSON wraps it in "data"; a bare set object is taken as well.
QJsonObject setObjectOf(const QJsonObject& root)
{
    const QJsonValue data = root.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : root;
}

std::optional<QJsonObject> readJson(const QByteArray& json, const QString& fileLabel, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: not readable JSON: %2 at byte %3")
                     .arg(fileLabel, parseError.errorString())
                     .arg(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("%1: not readable JSON: the file holds no set object").arg(fileLabel);
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QByteArray> readWhole(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<QString> checkedSetName(const QJsonObject& set, const QString& fileLabel, QString* error, bool strict,
                                      QStringList* warnings)
{
    return SetCompiler::fittedSetName(set.value(QLatin1String("name")).toString(), fileLabel, error, strict, warnings);
}

} // namespace

// The warning goes out before the name is checked, and warnings may be null. In strict mode the
// name stays as written, so setNameProblem refuses what Latin-1 cannot hold.
std::optional<QString> SetCompiler::fittedSetName(const QString& text, const QString& fileLabel, QString* error,
                                                  bool strict, QStringList* warnings)
{
    const QString written = plainTypography(text);
    QString name = written;
    if (!strict) {
        const Latin1Form form = latin1Form(written);
        if (!form.changes.isEmpty()) {
            name = form.text;
            if (warnings) {
                warnings->append(QStringLiteral("%1: set name %2 changed to fit Latin-1: %3; the set is named %4")
                                     .arg(fileLabel, quoted(written), form.changes.join(QStringLiteral(", ")),
                                          quoted(name)));
            }
        }
    }
    // Checked after fitting, because fitting can bring in a barred character: a full-width bar,
    // U+FF5C, becomes "|".
    const QString problem = SetCompiler::setNameProblem(name);
    if (!problem.isEmpty()) {
        *error = QStringLiteral("%1: set name %2: %3").arg(fileLabel, quoted(name), problem);
        return std::nullopt;
    }
    return name;
}

namespace {

// The booster counts and the mythic odds: a "quillmoor" object beside "data" or inside it.
// Whether rares may stand twice, or nothing with *error.
std::optional<bool> readPackCounts(const QJsonObject& root, const QJsonObject& set, const QString& fileLabel,
                                   SetSource& source, QString* error)
{
    bool mythicOdds = true;
    // The object beside "data" wins outright; the two places are not merged. A count missing from
    // the chosen object keeps the value the source was constructed with.
    QJsonValue countsValue = root.value(QLatin1String("quillmoor"));
    if (countsValue.isUndefined())
        countsValue = set.value(QLatin1String("quillmoor"));
    if (!countsValue.isUndefined()) {
        const QJsonObject counts = countsValue.toObject();
        for (const PoolOf& pool : kPools) {
            const std::optional<int> n = countOf(counts, pool.rarity, source.*pool.count);
            // A value that is no object reads as an empty one, for which countOf returns the
            // fallbacks, so its kind has to be tested as well.
            if (!countsValue.isObject() || !n) {
                *error = QStringLiteral("%1: \"quillmoor\" must hold whole numbers from 0 to %2 for \"rare\", "
                                        "\"uncommon\" and \"common\"")
                             .arg(fileLabel)
                             .arg(SetCompiler::kMaxPackSize);
                return std::nullopt;
            }
            source.*pool.count = *n;
        }
        const QJsonValue odds = counts.value(QLatin1String("mythicOdds"));
        if (!odds.isUndefined() && !odds.isBool()) {
            *error = QStringLiteral("%1: \"mythicOdds\" in \"quillmoor\" must be true or false").arg(fileLabel);
            return std::nullopt;
        }
        mythicOdds = odds.toBool(true);
    }
    // Three counts that are each within the limit can still add up to more, and all three may be
    // 0. The defaults are checked here too.
    const int packSize = source.rareCount + source.uncommonCount + source.commonCount;
    if (packSize < 1 || packSize > SetCompiler::kMaxPackSize) {
        *error = QStringLiteral("%1: a pack of %2 cards; a pack holds 1 to %3 cards")
                     .arg(fileLabel)
                     .arg(packSize)
                     .arg(SetCompiler::kMaxPackSize);
        return std::nullopt;
    }
    return mythicOdds;
}

// A text field of a card record, as the source writes it (the common typography already plain).
struct Field {
    const char* label;
    QString CardRecord::*target;
    QString source;
};

using CardFields = std::array<Field, 5>;

// The name must stay first, since fitFields reads it as fields[0]. Power 2 and toughness 3 give
// "2/3"; a card with neither gets an empty field, not a lone "/". Marker and colour are missing
// here because they are derived, not copied.
CardFields fieldsOf(const QJsonObject& card)
{
    const QString power = plainTypography(textOf(card.value(QLatin1String("power"))));
    const QString toughness = plainTypography(textOf(card.value(QLatin1String("toughness"))));
    return {{
        {"name", &CardRecord::name, plainTypography(card.value(QLatin1String("name")).toString())},
        {"cost", &CardRecord::cost,
         plainTypography(SetCompiler::convertCost(card.value(QLatin1String("manaCost")).toString()))},
        {"type", &CardRecord::type, plainTypography(card.value(QLatin1String("type")).toString())},
        {"text", &CardRecord::text, plainTypography(card.value(QLatin1String("text")).toString())},
        {"power/toughness", &CardRecord::powerToughness,
         power.isEmpty() && toughness.isEmpty() ? QString() : power + QLatin1Char('/') + toughness},
    }};
}

// Writes each field into the record as the file will hold it (in strict mode as the source
// has it) and returns the warning when any of them had to change to fit Latin-1.
QString fitFields(const CardFields& fields, CardRecord& r, bool strict, const QString& fileLabel)
{
    QStringList changedFields;
    QStringList changes;
    for (const Field& field : fields) {
        // Strict mode stores the text unfitted and records no change, so the returned warning is
        // empty and fieldProblem does the refusing.
        if (strict) {
            r.*field.target = field.source;
            continue;
        }
        const Latin1Form form = latin1Form(field.source);
        r.*field.target = form.text;
        if (!form.changes.isEmpty())
            changedFields.append(QLatin1String(field.label));
        for (const QString& change : form.changes) {
            if (!changes.contains(change))
                changes.append(change);
        }
    }
    if (changedFields.isEmpty())
        return QString();
    const QString& sourceName = fields[0].source;
    const QString renamed =
        sourceName != r.name ? QStringLiteral(" (%1 in the source)").arg(quoted(sourceName)) : QString();
    return QStringLiteral("%1: card %2%3: its %4 changed to fit Latin-1: %5")
        .arg(fileLabel, quoted(r.name), renamed, listed(changedFields), changes.join(QStringLiteral(", ")));
}

// Why a field cannot be written in a set data file (empty when every one can).
QString fieldProblem(const CardFields& fields, const CardRecord& r)
{
    for (const Field& field : fields) {
        const QString& text = r.*field.target;
        if (!fitsLatin1(text))
            return QStringLiteral("its %1 does not fit Latin-1").arg(QLatin1String(field.label));
        // One character is one byte here only because the Latin-1 test above has passed. The
        // length is that of the fitted text, which replacements such as "(TM)" can make longer
        // than the source.
        if (text.size() > kMaxStringBytes)
            return QStringLiteral("its %1 is longer than %2 characters")
                .arg(QLatin1String(field.label))
                .arg(kMaxStringBytes);
    }
    return QString();
}

// The colour letter of the file: one colour, "M" for several, else "L" for a land and "A".
QString colourOf(const QStringList& colors, const QStringList& types)
{
    // The colours decide before the type does, so a land with one colour gets that colour's
    // letter, not "L".
    if (colors.size() == 1)
        return colors.first();
    if (colors.size() > 1)
        return QStringLiteral("M");
    return types.contains(QLatin1String("Land")) ? QStringLiteral("L") : QStringLiteral("A");
}

// The card list of a set source, read card by card into the set.
class CardListReader {
public:
    CardListReader(SetSource& source, const QString& fileLabel, bool strict)
        : source_(source), fileLabel_(fileLabel), strict_(strict)
    {
    }

    // Adds the card at the index to its pool, or counts it with what no pool gets when it is
    // a further face or printing of a card already listed. False with *error.
    bool add(const QJsonObject& card, qsizetype index, QString* error)
    {
        CardRecord r;
        const CardFields fields = fieldsOf(card);
        // Held back until the card is accepted, so further faces and printings of a listed card do
        // not repeat its warning.
        const QString warning = fitFields(fields, r, strict_, fileLabel_);

        const QString where = r.name.isEmpty()
                                  ? QStringLiteral("%1: card number %2").arg(fileLabel_).arg(index + 1)
                                  : QStringLiteral("%1: card %2").arg(fileLabel_, quoted(r.name));
        const QString nameProblem = cardNameProblem(r.name);
        if (!nameProblem.isEmpty()) {
            *error = where + QStringLiteral(": ") + nameProblem;
            return false;
        }
        // Must follow the name check and precede the rest: a repeated name is only counted, and
        // its colours, rarity and texts are not looked at.
        if (countAgain(card, r.name))
            return true;

        const QStringList types = stringsOf(card.value(QLatin1String("types")));
        const QStringList supertypes = stringsOf(card.value(QLatin1String("supertypes")));
        const QStringList colors = stringsOf(card.value(QLatin1String("colors")));
        for (const QString& c : colors) {
            // The length test is needed because contains looks for a substring: "WU" and the empty
            // string would both be found in "WUBRG".
            if (c.size() != 1 || !QStringLiteral("WUBRG").contains(c)) {
                *error = where + QStringLiteral(": unknown colour %1 (W, U, B, R or G)").arg(quoted(c));
                return false;
            }
        }
        r.colour = colourOf(colors, types);
        const QString rarity = card.value(QLatin1String("rarity")).toString();
        r.marker = markerOf(rarity, types, supertypes);
        // Testing the marker as well keeps a basic land out of mythics, so every name there has
        // its card in the "+" pool. The pool arithmetic further down subtracts on that basis.
        if (r.marker == QLatin1String("+") && rarity == QLatin1String("mythic"))
            source_.mythics.insert(r.name);
        const bool basicLand = supertypes.contains(QLatin1String("Basic")) && types.contains(QLatin1String("Land"));
        seen_.insert(r.name, basicLand);
        if (basicLand)
            ++source_.basicLands;
        else if (r.marker == QLatin1String("."))
            ++source_.otherRarities[rarity.isEmpty() ? QStringLiteral("no rarity") : rarity];

        const QString problem = fieldProblem(fields, r);
        if (!problem.isEmpty()) {
            *error = where + QStringLiteral(": ") + problem;
            return false;
        }
        if (!warning.isEmpty())
            source_.warnings.append(warning);
        // Cards marked "." are kept too: they go into the data file although no pool draws them.
        source_.cards.append(r);
        return true;
    }

private:
    // Another face of a card already listed (the database lists each face of a double-faced
    // or split card under the card's full name), or another printing; the further arts of a
    // basic land count with the basic lands. False for a name not listed yet.
    bool countAgain(const QJsonObject& card, const QString& name)
    {
        const auto earlier = seen_.constFind(name);
        if (earlier == seen_.cend())
            return false;
        // The side is tested first. A split card's halves "a" and "b" share one full name: the
        // first is listed, and "b" counts as an alternate face. A second entry with side "a" or
        // none is a further printing, or another basic land.
        const QString side = card.value(QLatin1String("side")).toString();
        if (!side.isEmpty() && side != QLatin1String("a"))
            ++source_.alternateFaces;
        else if (*earlier)
            ++source_.basicLands;
        else
            ++source_.duplicatePrintings;
        return true;
    }

    // Set and label are held by reference and must outlive the reader. Use one reader for one set,
    // as seen_ remembers its names.
    SetSource& source_;
    const QString& fileLabel_;
    bool strict_;
    QHash<QString, bool> seen_;  // the names listed so far, and whether each is a basic land
};

// Why the pools cannot make the set's packs (empty when they can).
QString poolProblem(const SetSource& source, const QString& fileLabel)
{
    // Runs before chooseDoubledRares, so the sizes count each listed card once and a pack's rares
    // cannot be covered by doubled entries. A pool exactly as large as the pack's count is enough.
    for (const PoolOf& pool : kPools) {
        const qsizetype size = SetCompiler::pool(source, pool.marker).size();
        if (size > SetData::kMaxPoolSize)
            return QStringLiteral("%1: %2 %3 cards; a set holds at most %4 of each rarity")
                .arg(fileLabel)
                .arg(size)
                .arg(QLatin1String(pool.rarity))
                .arg(SetData::kMaxPoolSize);
        if (size < source.*pool.count)
            return QStringLiteral("%1: %2 %3 cards, but a pack takes %4 of them")
                .arg(fileLabel)
                .arg(size)
                .arg(QLatin1String(pool.rarity))
                .arg(source.*pool.count);
    }
    return QString();
}

// Doubling changes the odds only when the rare pool holds both kinds, and is left off with a
// warning when the doubled pool would not fit.
void chooseDoubledRares(SetSource& source, const QString& fileLabel)
{
    // Expects a pool not yet doubled; with doubledRares already set, the subtraction below would
    // count each rare twice.
    const qsizetype mythicCount = source.mythics.size();
    const qsizetype rareCards = SetCompiler::pool(source, QStringLiteral("+")).size() - mythicCount;
    if (rareCards <= 0 || mythicCount == 0)
        return;
    // With 60 rares and 20 mythics the pool gets 2 * 60 + 20 = 140 entries. A given rare then has
    // two of them and a given mythic one, so 20 in 140, or 1 in 7, are mythic.
    const qsizetype doubled = 2 * rareCards + mythicCount;
    if (doubled <= SetData::kMaxPoolSize) {
        source.doubledRares = true;
        return;
    }
    source.warnings.append(QStringLiteral("%1: %2 twice and %3 once would make a rare pool of %4, but a set "
                                          "holds at most %5 of each rarity; every rare and mythic stands "
                                          "once, so mythics come as often as rares")
                               .arg(fileLabel, counted(rareCards, "rare", "rares"),
                                    counted(mythicCount, "mythic", "mythics"), QString::number(doubled),
                                    QString::number(SetData::kMaxPoolSize)));
}

} // namespace

QString SetCompiler::setNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the set has no name (\"data.name\")");
    if (name.contains(QLatin1Char('|')) || name.contains(QLatin1Char('~')))
        return QStringLiteral("the name contains \"|\" or \"~\"");
    if (!fitsLatin1(name))
        return QStringLiteral("the name does not fit Latin-1");
    if (hasControl(name))
        return QStringLiteral("the name contains a control character");
    // A name can pass as text and still make no usable file name. Testing the stem here lets
    // parseSource refuse it before any card is read.
    if (!SetData::isPlainStem(SetData::fileStem(name)))
        return QStringLiteral("the file name %1 made from it is not a plain file name")
            .arg(quoted(SetData::fileStem(name) + SetData::kDataExtension));
    return QString();
}

// Takes the braces off numbers and known single letters and puts other symbols in round brackets:
// "{2}{W}{W/U}" becomes "2W(W/U)". Text outside braces is copied, so the " // " between two costs
// survives.
QString SetCompiler::convertCost(const QString& manaCost)
{
    QString out;
    qsizetype i = 0;
    while (i < manaCost.size()) {
        if (manaCost.at(i) != QLatin1Char('{')) {
            out += manaCost.at(i++);
            continue;
        }
        const qsizetype close = manaCost.indexOf(QLatin1Char('}'), i);
        // Without a closing brace the rest is copied as it stands: "{2}{W" gives "2{W".
        if (close < 0) {
            out += manaCost.mid(i);
            break;
        }
        const QString symbol = manaCost.mid(i + 1, close - i - 1);
        bool number = false;
        symbol.toInt(&number);
        const bool plain = number || (symbol.size() == 1 && QStringLiteral("WUBRGCXYZS").contains(symbol));
        out += plain ? symbol : QLatin1Char('(') + symbol + QLatin1Char(')');
        i = close + 1;
    }
    return out;
}

std::optional<SetSource> SetCompiler::readSource(const QString& path, QString* error, bool strict)
{
    const std::optional<QByteArray> json = readWhole(path, error);
    if (!json)
        return std::nullopt;
    return parseSource(*json, path, error, strict);
}

// Uses the same name check as parseSource, so both give the same name for the same strictness, but
// no card is looked at.
std::optional<QString> SetCompiler::readSetName(const QString& path, QString* error, bool strict,
                                                QStringList* warnings)
{
    const std::optional<QByteArray> json = readWhole(path, error);
    if (!json)
        return std::nullopt;
    const std::optional<QJsonObject> root = readJson(*json, path, error);
    if (!root)
        return std::nullopt;
    return checkedSetName(setObjectOf(*root), path, error, strict, warnings);
}

// Unlike plainText, this skips the typography step, so an em dash comes out as "?" here and as "-"
// there.
QString SetCompiler::nearestLatin1(const QString& text) { return latin1Form(text).text; }

QString SetCompiler::plainText(const QString& text) { return latin1Form(plainTypography(text)).text; }

std::optional<SetSource> SetCompiler::parseSource(const QByteArray& json, const QString& fileLabel, QString* error,
                                                  bool strict)
{
    const std::optional<QJsonObject> root = readJson(json, fileLabel, error);
    if (!root)
        return std::nullopt;
    const QJsonObject set = setObjectOf(*root);

    SetSource source;
    const std::optional<QString> name = checkedSetName(set, fileLabel, error, strict, &source.warnings);
    if (!name)
        return std::nullopt;
    source.name = *name;
    const std::optional<bool> mythicOdds = readPackCounts(*root, set, fileLabel, source, error);
    if (!mythicOdds)
        return std::nullopt;

    const QJsonValue cardsValue = set.value(QLatin1String("cards"));
    if (!cardsValue.isArray()) {
        *error = QStringLiteral("%1: no card list (\"data.cards\")").arg(fileLabel);
        return std::nullopt;
    }
    CardListReader reader(source, fileLabel, strict);
    const QJsonArray cards = cardsValue.toArray();
    // An item that is no object reads as an empty card and is refused for having no name, reported
    // by its number counted from 1.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (!reader.add(cards.at(i).toObject(), i, error))
            return std::nullopt;
    }

    const QString problem = poolProblem(source, fileLabel);
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    // Comes last because it needs the complete mythics set and the pool sizes checked above.
    if (*mythicOdds)
        chooseDoubledRares(source, fileLabel);
    return source;
}

// Reads one card outside a set, so there is no pool, rarity or duplicate handling and the marker
// stays as constructed. The first problem found is the one reported, and a warning is passed on
// only for an accepted card.
std::optional<CardRecord> SetCompiler::cardRecord(const QJsonObject& card, const QString& fileLabel, bool strict,
                                                 QStringList* warnings, QString* error)
{
    CardRecord r;
    const CardFields fields = fieldsOf(card);
    const QString warning = fitFields(fields, r, strict, fileLabel);
    const QString where = QStringLiteral("%1: card %2").arg(fileLabel, quoted(r.name));
    QString problem = cardNameProblem(r.name);
    const QStringList colors = stringsOf(card.value(QLatin1String("colors")));
    for (const QString& c : colors) {
        if (problem.isEmpty() && (c.size() != 1 || !QStringLiteral("WUBRG").contains(c)))
            problem = QStringLiteral("unknown colour %1 (W, U, B, R or G)").arg(quoted(c));
    }
    if (problem.isEmpty())
        problem = fieldProblem(fields, r);
    if (!problem.isEmpty()) {
        *error = where + QStringLiteral(": ") + problem;
        return std::nullopt;
    }
    r.colour = colourOf(colors, stringsOf(card.value(QLatin1String("types"))));
    if (!warning.isEmpty() && warnings)
        warnings->append(warning);
    return r;
}

// Entries keep the order of the card list, with a doubled rare's two side by side. The doubling
// condition must match the one in dataFile, or sheets and data file would disagree on the rare
// pool.
QStringList SetCompiler::pool(const SetSource& set, const QString& marker)
{
    const bool rares = marker == QLatin1String("+") && set.doubledRares;
    QStringList entries;
    for (const CardRecord& r : set.cards) {
        if (r.marker != marker)
            continue;
        entries.append(r.entry());
        if (rares && !set.mythics.contains(r.name))
            entries.append(r.entry());
    }
    return entries;
}

// The layout is three 16-bit counts, the card records, then an end record. There is no record
// count, so the end record is what closes the list.
QByteArray SetCompiler::dataFile(const SetSource& set)
{
    QByteArray out;
    putInt16(out, set.rareCount);
    putInt16(out, set.uncommonCount);
    putInt16(out, set.commonCount);
    for (const CardRecord& r : set.cards) {
        putRecord(out, r);
        // The pools are read record by record, so a rare stands twice by being written twice;
        // the card window finds the first and never needs the second.
        if (set.doubledRares && r.marker == QLatin1String("+") && !set.mythics.contains(r.name))
            putRecord(out, r);
    }
    // Written like any other record, with its other fields empty. cardNameProblem refuses a card
    // of this name because it would end the list early.
    CardRecord end;
    end.name = SetData::kEndName;
    end.marker = QStringLiteral(".");
    putRecord(out, end);
    return out;
}

QByteArray SetCompiler::sheetFile(const SetSource& set, quint64 seed)
{
    // Mixing in the name gives sets built with the same seed different orders. One generator
    // serves all three sheets in turn, so a change to the rare pool also reorders the later
    // sheets.
    SeededShuffle shuffle(seed ^ nameHash(set.name));
    std::array<QStringList, SheetFile::kSheets> sheets;
    for (int k = 0; k < SheetFile::kSheets; ++k) {
        const QStringList entries = pool(set, kPools[k].marker);
        // Needed for the loop below to end, since adding copies of nothing would never reach the
        // minimum. poolProblem has made sure that a pool is empty only when a pack takes none of
        // it.
        if (entries.isEmpty())
            continue;
        // Whole copies of the pool, each in its own order, until the sheet is long enough:
        // every card stands on its sheet as often as in its pool.
        while (sheets[k].size() < SheetFile::kMinSheetLines) {
            // The last copy is not cut short: if the minimum were 250, a pool of 101 entries would
            // give three copies and 303 lines.
            QStringList copy = entries;
            shuffle.shuffle(copy);
            sheets[k] += copy;
        }
    }
    const QString crlf = QStringLiteral("\r\n");
    // Two header lines: cards per pack, then lines per sheet. The sheets follow without a
    // separator, so those lengths alone mark where one ends.
    QString text = QStringLiteral("%1,%2,%3").arg(set.rareCount).arg(set.uncommonCount).arg(set.commonCount) + crlf;
    text += QStringLiteral("%1,%2,%3").arg(sheets[0].size()).arg(sheets[1].size()).arg(sheets[2].size()) + crlf;
    for (const QStringList& sheet : sheets) {
        for (const QString& line : sheet)
            text += line + crlf;
    }
    return text.toLatin1();
}

QString SetCompiler::summaryLine(const SetSource& set, const QStringList& written)
{
    const qsizetype mythics = set.mythics.size();
    const qsizetype rarePool = pool(set, QStringLiteral("+")).size();
    // Undoes the doubling to count different rares: a pool of 140 with 20 mythics gives (140 - 20)
    // / 2 = 60.
    const qsizetype rares = (set.doubledRares ? (rarePool - mythics) / 2 : rarePool - mythics);
    const QString rareKinds = set.doubledRares
                                  ? QStringLiteral("%1 twice, %2 once")
                                        .arg(counted(rares, "rare", "rares"), counted(mythics, "mythic", "mythics"))
                                  : QStringLiteral("%1, %2, once each")
                                        .arg(counted(rares, "rare", "rares"), counted(mythics, "mythic", "mythics"));
    QStringList leftOut = {
        counted(set.basicLands, "basic land", "basic lands"),
        counted(set.alternateFaces, "alternate face", "alternate faces"),
        counted(set.duplicatePrintings, "duplicate printing", "duplicate printings"),
    };
    for (auto it = set.otherRarities.cbegin(); it != set.otherRarities.cend(); ++it)
        leftOut.append(QStringLiteral("%1 %2").arg(QString::number(it.value()), it.key()));
    // One pass over the pattern, so a "%" in a set name stays as it is.
    return QStringLiteral("%1 (stem %2): rare pool %3 (%4), %5, %6; left out %7; %8; wrote %9")
        .arg(set.name, SetData::fileStem(set.name), QString::number(rarePool), rareKinds,
             counted(pool(set, QStringLiteral("=")).size(), "uncommon", "uncommons"),
             counted(pool(set, QStringLiteral("-")).size(), "common", "commons"), listed(leftOut),
             counted(set.warnings.size(), "warning", "warnings"), listed(written));
}

std::optional<SetCompiler::Built> SetCompiler::build(const QString& sourcePath, const BuildOptions& options,
                                                     QString* error)
{
    const std::optional<SetSource> set = readSource(sourcePath, error, options.strict);
    if (!set)
        return std::nullopt;

    // Reached only with a valid source, so a refused one creates no folder. An empty option means
    // the current directory.
    const QString folder = options.outFolder.isEmpty() ? QDir::currentPath() : options.outFolder;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the folder cannot be made").arg(folder);
        return std::nullopt;
    }
    // Data file and sheets go into the same batch, so that a failure does not leave a new data
    // file beside old sheets.
    QList<std::pair<QString, QByteArray>> files = {
        {SetData::filePath(set->name, SetData::kDataExtension, folder), dataFile(*set)},
    };
    if (options.sheets)
        files.append({SetData::filePath(set->name, SetData::kSheetExtension, folder), sheetFile(*set, options.seed)});

    const auto written = writeFileBatch(files, error);
    if (!written)
        return std::nullopt;
    Built built;
    built.written = *written;
    built.warnings = set->warnings;
    built.summary = summaryLine(*set, built.written);
    return built;
}
