/*
 * Builds the wire's messages from typed values and turns received payloads back into typed values.
 * Most builders go through msg(), which puts the command's letters in front and the terminator
 * behind; the two that return pieces do this themselves, so the pieces must be sent in order. The
 * parsers mostly rest on two strict readers, digit() for one-digit fields and wholeNumber() for
 * longer ones, and return nullopt instead of a partly filled result. Everything here is a function
 * of its arguments, with no shared state and no order of calls.
 */
#include "core/protocol/Wire.h"

#include "core/protocol/Limits.h"
#include "core/protocol/Message.h"

#include <algorithm>

namespace Wire {

// The tests run in a fixed order and the first that fails gives the reason, so an overlong name
// with a bar in it is reported as too long.
QString nameRefusal(const QString& name)
{
    // Looks for one character that passes the test. On an empty name it finds none, which is why
    // the first check below refuses "" and "   " alike.
    const auto any = [&name](auto test) { return std::any_of(name.cbegin(), name.cend(), test); };
    if (!any([](QChar c) { return c != QLatin1Char(' '); }))
        return QStringLiteral("Name refused: empty");
    if (name.size() > Limits::kNameChars)
        return QStringLiteral("Name refused: longer than %1 characters").arg(Limits::kNameChars);
    // C0 and C1 controls and DEL: nothing in a name may steer a terminal or break a line.
    if (any([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f); }))
        return QStringLiteral("Name refused: control character");
    // A "~" would end the message in the middle of the name, and a "|" would be taken by
    // parseBack() for the start of the key.
    if (any([](QChar c) { return c == kBar || c == kTerminator; }))
        return QStringLiteral("Name refused: \"|\" and \"~\" are reserved");
    return QString();
}

namespace {
// The payload goes in as it is, without escaping: a "~" inside it would end the message early, so
// callers must keep it out.
QString msg(Command command, const QString& payload = QString())
{
    return lettersOf(command) + payload + kTerminator;
}
QString num(long long n) { return QString::number(n); }
} // namespace

QString helo(int slotNumber) { return msg(Command::Helo, num(slotNumber)); }
// The index is written without a separator before the text, so it has to be a single digit for
// indexed() to split the two again.
QString nameOf(int slotIndex, const QString& n) { return msg(Command::Name, num(slotIndex) + n); }
QString addr(int slotIndex, const QString& address) { return msg(Command::Addr, num(slotIndex) + address); }
QString stat(const QString& text) { return msg(Command::Stat, text); }
QString mesg(const QString& text) { return msg(Command::Mesg, text); }
QString drop(int slotIndex) { return msg(Command::Drop, num(slotIndex)); }
QString clos() { return msg(Command::Clos); }
QString test() { return msg(Command::Test); }
QString seat(int slotIndex, int s) { return msg(Command::Seat, num(slotIndex) + num(s)); }

// Writes six fields whatever the length of the list: missing sets become empty fields and those
// past the sixth are left out. Two sets "A" and "B" join to "PAKSA|B|||||~", the form parsePaks()
// accepts.
QStringList paksPieces(const QStringList& sets)
{
    QStringList pieces{QString(lettersOf(Command::Paks))};
    for (int i = 0; i < kPackFields; ++i)
        pieces.append((i < sets.size() ? sets.at(i) : QString()) + kBar);
    pieces.append(QString(kTerminator));
    return pieces;
}

QString infoBooster() { return msg(Command::Info, QStringLiteral("B")); }
QString infoBooster(bool timed, int seconds)
{
    return msg(Command::Info, QStringLiteral("B") + (timed ? QLatin1Char('1') : QLatin1Char('0')) + num(seconds));
}
// The seconds are passed on as text and not checked here; parseInfo() takes them only as a whole
// number up to 3600.
QString infoRochester(bool timed, const QString& seconds)
{
    return msg(Command::Info, QStringLiteral("R") + (timed ? QLatin1Char('1') : QLatin1Char('0')) + seconds);
}
QString rounBooster(int pack) { return msg(Command::Roun, num(pack)); }
QString rounRochester(int pack, int round) { return msg(Command::Roun, num(pack) + QLatin1Char(':') + num(round)); }
QString snow() { return msg(Command::Snow); }
QString boos(const QString& pack) { return msg(Command::Boos, pack); }
QString bsta(int s) { return msg(Command::Bsta, num(s)); }
QString revw() { return msg(Command::Revw); }
// Seat 0 goes out as "TURN1~", unlike the other seat messages, which carry the seat unchanged.
QString turn(int s) { return msg(Command::Turn, num(s + 1)); }
// The seat takes one digit and the index whatever it needs: seat 0 with index 12 gives "RPCK012",
// which parseRpck() splits after the first digit.
QStringList rpckPieces(int s, int index, bool automatic)
{
    QStringList pieces{lettersOf(Command::Rpck) + num(s) + num(index)};
    if (automatic)
        pieces.append(QStringLiteral("!"));
    pieces.append(QString(kTerminator));
    return pieces;
}
QString rsta(int s) { return msg(Command::Rsta, num(s)); }
QString rpau() { return msg(Command::Rpau); }
QString over() { return msg(Command::Over); }
QString codeOf(int slotIndex, std::int32_t c) { return msg(Command::Code, num(slotIndex) + num(c)); }
QString codeRelay(int slotIndex, const QString& c) { return msg(Command::Code, num(slotIndex) + c); }
// Carries no letters, so a receiver that splits it gets Command::Unknown.
QString poke() { return QString(kTerminator); }
QString pick(const QString& entry) { return msg(Command::Pick, entry); }
QString btim(int seconds) { return msg(Command::Btim, num(seconds)); }
QString btak(const QString& entry) { return msg(Command::Btak, entry); }
// The closing bar is part of the form: parseCaps() refuses a payload that does not end in one.
QString caps() { return msg(Command::Caps, kCapBoosterTimer + kBar); }
QString bsel(const QString& entry) { return msg(Command::Bsel, entry); }
QString skey(const QString& key) { return msg(Command::Skey, key); }

QString vers() { return msg(Command::Vers, kVersion); }
QString name(const QString& n) { return msg(Command::Name, n); }
QString dropSelf() { return msg(Command::Drop); }
QString card(const QString& entry) { return msg(Command::Card, entry); }
QString bpck(const QString& rest) { return msg(Command::Bpck, rest); }
QString rrok() { return msg(Command::Rrok); }
QString rand() { return msg(Command::Rand); }
QString rpck(int index) { return msg(Command::Rpck, num(index)); }
QString rpok() { return msg(Command::Rpok); }
QString code(std::int32_t c) { return msg(Command::Code, num(c)); }
// Without a key the bar is left out too, and parseBack() then takes the whole payload as the name.
QString back(const QString& n, const QString& key)
{
    return msg(Command::Back, key.isEmpty() ? n : n + kBar + key);
}
QString ping() { return msg(Command::Ping); }
QString pong() { return msg(Command::Pong); }

// Splits without judging either part: "Ann|" gives an empty key, and whether a key has the right
// form is for isSeatKey() to say.
BackOf parseBack(const QString& payload)
{
    const qsizetype bar = payload.lastIndexOf(kBar);
    if (bar < 0)
        return {payload, QString()};
    return {payload.left(bar), payload.mid(bar + 1)};
}

bool isSeatKey(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

std::optional<int> digit(const QString& text, int low, int high)
{
    // isDigit() also accepts the decimal digits of other scripts; the comparison with '9' leaves
    // just '0' to '9', so the subtraction below yields 0 to 9.
    if (text.size() != 1 || !text.at(0).isDigit() || text.at(0).unicode() > '9')
        return std::nullopt;
    const int d = text.at(0).unicode() - '0';
    if (d < low || d > high)
        return std::nullopt;
    return d;
}

// The rest may be empty: "2" gives index 2 and "", as in a NAME for a free slot. An empty payload
// fails in digit().
std::optional<Indexed> indexed(const QString& payload)
{
    const auto i = digit(payload.left(1), 0, 7);
    if (!i)
        return std::nullopt;
    return Indexed{*i, payload.mid(1)};
}

std::optional<SeatOf> parseSeat(const QString& payload)
{
    // Checked first because the two reads below would not notice a third character.
    if (payload.size() != 2)
        return std::nullopt;
    const auto slot = digit(payload.left(1), 0, 7);
    const auto s = digit(payload.mid(1, 1), 0, 7);
    if (!slot || !s)
        return std::nullopt;
    return SeatOf{*slot, *s};
}

std::optional<QStringList> parsePaks(const QString& payload)
{
    QStringList fields = payload.split(kBar);
    // Six fields each ended by a bar split into seven parts, the last one empty.
    if (fields.size() != kPackFields + 1 || !fields.last().isEmpty())
        return std::nullopt;
    fields.removeLast();
    return fields;
}

std::optional<QStringList> parseCaps(const QString& payload)
{
    // A handful of short words: a longer list is nobody's client.
    constexpr int kMaxWords = 16;
    constexpr int kMaxWord = 16;
    // Ensures that the last part of the split is the empty one, so removeLast() below discards no
    // word. It also refuses an empty payload.
    if (!payload.endsWith(kBar))
        return std::nullopt;
    QStringList words = payload.split(kBar);
    words.removeLast();
    if (words.size() > kMaxWords)
        return std::nullopt;
    for (const QString& w : words) {
        // A lone "|" passes the checks above as one empty word and is refused here.
        if (w.isEmpty() || w.size() > kMaxWord)
            return std::nullopt;
    }
    return words;
}

namespace {
// Accepts decimal digits alone, with a leading minus where allowed; spaces, a plus sign or a bare
// "-" give nothing. Leading zeros pass.
std::optional<long long> wholeNumber(const QString& text, bool allowSign)
{
    // Eleven characters are enough for "-2147483648", and the largest value they can spell,
    // 99999999999, fits a long long, so the loop below cannot overflow. Callers apply their own
    // tighter range.
    if (text.isEmpty() || text.size() > 11)
        return std::nullopt;
    qsizetype start = 0;
    if (allowSign && text.at(0) == QLatin1Char('-'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    long long v = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    // start is 1 exactly when a minus sign was read, so it doubles as the sign.
    return start ? -v : v;
}
} // namespace

std::optional<Info> parseInfo(const QString& payload)
{
    if (payload == QLatin1String("B"))
        return Info{};
    // Three characters are the least that hold the letter, the flag and one digit of seconds.
    // "R15" reads as Rochester, timed, 5 seconds; "B160" as Booster, timed, 60 seconds.
    if (payload.size() < 3 || (payload.at(0) != QLatin1Char('R') && payload.at(0) != QLatin1Char('B')))
        return std::nullopt;
    const auto flag = digit(payload.mid(1, 1), 0, 1);
    const auto secs = wholeNumber(payload.mid(2), false);
    if (!flag || !secs || *secs > 3600)
        return std::nullopt;
    return Info{payload.at(0) == QLatin1Char('R'), *flag == 1, static_cast<int>(*secs)};
}

// The mark is taken off the end first, since wholeNumber() would refuse it. "012!" becomes "012":
// seat 0, index 12, automatic. A seat without an index is refused.
std::optional<RochesterPick> parseRpck(const QString& payload)
{
    QString text = payload;
    const bool automatic = text.endsWith(QLatin1Char('!'));
    if (automatic)
        text.chop(1);
    const auto s = digit(text.left(1), 0, 7);
    const auto index = wholeNumber(text.mid(1), false);
    if (!s || !index || *index > 1000)
        return std::nullopt;
    return RochesterPick{*s, static_cast<int>(*index), automatic};
}

std::optional<std::int32_t> parseInt32(const QString& text)
{
    const auto v = wholeNumber(text, true);
    // The range is tested while the value is still a long long; "2147483648" has few enough
    // characters for wholeNumber() but would not survive the cast.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

// "3-12345" gives slot 3 and code -12345: the first character is always the slot, so the sign
// belongs to the rest.
std::optional<CodeOf> parseCode(const QString& payload)
{
    const auto i = indexed(payload);
    if (!i)
        return std::nullopt;
    const auto c = parseInt32(i->rest);
    if (!c)
        return std::nullopt;
    return CodeOf{i->index, *c};
}

QStringList packEntries(const QString& pack)
{
    // Splitting "" gives one empty part, so the list is never empty before removeLast(), and the
    // empty pack comes out as an empty list. Empty entries between two bars are kept.
    QStringList entries = pack.split(kBar);
    entries.removeLast();  // the text after the last bar: empty for a well-formed pack
    return entries;
}

// The reverse of packEntries(): each entry gets its bar, the last one included, and an empty list
// gives "". An entry that itself held a bar would be read back as two.
QString packText(const QStringList& entries)
{
    // Every pass is written out again: one allocation, no text per entry.
    qsizetype size = 0;
    for (const QString& e : entries)
        size += e.size() + 1;
    QString text;
    text.reserve(size);
    for (const QString& e : entries) {
        text += e;
        text += kBar;
    }
    return text;
}

} // namespace Wire
