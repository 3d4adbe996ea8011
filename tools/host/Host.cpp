/*
 * Turns the server's signals into per-slot flags and printed lines, and typed lines into calls on
 * the server. A draft runs from startDraft() or resumeFrom() to draftEnded(). From then on, events
 * that may be the last one awaited call finishIfDone(), which waits on, queues nextDraft() or
 * calls end(). The flag arrays are indexed by slot from 0, while printed slot numbers count from
 * 1. Steps that must not run inside the server's own signal are queued with zero-length timers, so
 * the functions they reach check the state again.
 */
#include "Host.h"
#include "Printable.h"

#include "core/shell/PeakMemory.h"

#include "core/Session.h"
#include "core/draft/SeatFixing.h"
#include "core/protocol/Wire.h"
#include "core/server/DraftJournal.h"
#include "core/server/DraftServer.h"
#include "core/server/HostRequest.h"
#include "core/server/TcpListener.h"
#include "core/shell/Settings.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const QString kStart = QStringLiteral("start");
const QString kQuit = QStringLiteral("quit");
const QString kKick = QStringLiteral("kick");
const QString kWaiting = QStringLiteral("waiting");
const QString kAgain = QStringLiteral("again");

// The space belongs to the prefix: the name starts right behind it, and a bare "allow" ends up as
// an unknown command.
const QString kAllow = QStringLiteral("allow ");

struct Usage {
    qint64 cpuUs;
    long peakKb;
};
// User and system time of the whole process are added in microseconds: 1 s and 250000 us make
// 1250000. To get one draft's share, a reading from its start has to be subtracted.
Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval& t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
    return {us(u.ru_utime) + us(u.ru_stime), PeakMemory::peakKb()};
}
} // namespace

// Members are initialised in the order of their declaration, and options_ comes first, so
// draftsWanted_ reads the stored options and not the parameter that was moved from.
Host::Host(HostOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), seatFixing_(std::make_unique<SeatFixing>()),
      out_(stdout), err_(stderr), draftsWanted_(options_.drafts)
{
    Session::Options o;
    o.settingsPath = options_.settingsPath;
    // A copy for the lambda, so the listener factory holds no reference to the host.
    const QList<QHostAddress> addresses = options_.listenOn;
    o.makeListener = [addresses] { return std::make_unique<TcpListener>(addresses); };
    session_ = std::make_unique<Session>(std::move(o));
}

Host::~Host() = default;

bool Host::start()
{
    DraftServer& server = session_->server();
    connect(&server, &DraftServer::playerJoined, this, &Host::joined);
    connect(&server, &DraftServer::playerLeft, this, &Host::left);
    connect(&server, &DraftServer::playerSeated, this, [this](int index, int seat) {
        // The index is used on fixed arrays of eight, so anything outside them is dropped here and
        // in the other handlers.
        if (index < 0 || index >= int(seated_.size()))
            return;
        seated_[index] = true;
        // A resumed table's players are known from its journal, not from a join.
        if (!joined_[index]) {
            joined_[index] = true;
            names_[index] = Printable::escaped(session_->server().players().playerName(index));
        }
        say(QStringLiteral("seat %1 %2").arg(seat).arg(names_[index]));
    });
    connect(&server, &DraftServer::roundStarted, this, &Host::roundStarted);
    connect(&server, &DraftServer::draftEnded, this, &Host::draftEnded);
    connect(&server, &DraftServer::waitingChanged, this, [this] {
        // The list holds only the waits of the moment, so the largest is kept at every change.
        // nextDraft() does not reset it: the figure covers all drafts of the run.
        for (const DraftEngine::Wait& w : session_->server().waiting())
            longestWait_ = std::max(longestWait_, w.waited);
    });
    connect(&server, &DraftServer::codeRelayed, this, &Host::codeRelayed);
    connect(&server, &DraftServer::fatal, this, [this](const QString& text) { end(1, text); });
    connect(&server, &DraftServer::connectionHoleFound, this,
            [this] { say(DraftStart::kConnectionHole + QStringLiteral(" Seating at random.")); });
    // With no one to arrange the table, the players sit in the order of their slots.
    connect(&server, &DraftServer::seatFixingRequested, this, [this](const QStringList& rows) {
        // Confirming straight after the fill accepts the rows as they came; the seating comes back
        // through the confirmed signal connected below.
        seatFixing_->clear();
        seatFixing_->fill(rows);
        seatFixing_->confirm();
    });
    connect(seatFixing_.get(), &SeatFixing::confirmed, this, [this](const Seating& seating) {
        // Out of the start's own call: the start finishes before the second half runs.
        QTimer::singleShot(0, this, [this, seating] { session_->server().StartUp2(seating); });
    });

    // A seat whose player is lost drafts on; the player may come back before the end.
    connect(&server, &DraftServer::awayChanged, this, [this](int index, bool away) {
        if (index < 0 || index >= int(away_.size()))
            return;
        // Going away can be the event the end was waiting for, because finishIfDone() expects no
        // code from a seat whose player is away.
        away_[index] = away;
        say(QStringLiteral("%1 %2 %3").arg(away ? QStringLiteral("away") : QStringLiteral("back")).arg(index + 1).arg(names_[index]));
        finishIfDone();
    });
    // A return for a seat is the host's business; its key never is, and is never printed.
    connect(&server.rejoin(), &Rejoin::returnRefused, this, [this](int index, const QString& name, const QString& address) {
        // Name and address go in with one arg call, so a "%3" typed inside a name is not taken for
        // a place marker.
        say(QStringLiteral("refused %1 %2 %3").arg(index + 1).arg(Printable::escaped(name), Printable::escaped(address)));
    });
    connect(&server.rejoin(), &Rejoin::consentRequested, this, [this](int index, const QString& name, const QString& address) {
        say(QStringLiteral("wants %1 %2 %3 (type \"allow %2\" within %4 seconds to give the seat back)")
                .arg(index + 1)
                .arg(Printable::escaped(name), Printable::escaped(address))
                .arg(Rejoin::kConsentTicks));
    });
    connect(&server.logs(), &DraftLogWriter::written, this, [this](const QString& folder) {
        logsSettled_ = true;
        say(QStringLiteral("logs ") + folder);
        finishIfDone();
    });
    connect(&server.logs(), &DraftLogWriter::failed, this, [this](const QString& path, const QString& reason) {
        // A failed write settles the logs as well, or the host would wait for them forever.
        // notSaved_ carries the failure into the exit status.
        logsSettled_ = true;
        notSaved_ = true;
        err_ << "quillmoor-host: the draft logs could not be written: " << path << ": " << reason << "\n";
        err_.flush();
        finishIfDone();
    });
    connect(&server, &DraftServer::journalFailed, this, [this](const QString& why) {
        // Only reported: the draft goes on, and the exit status is not touched.
        err_ << "quillmoor-host: the draft journal cannot be written: " << why << "\n";
        err_.flush();
    });
    connect(&server, &DraftServer::draftResumed, this, [this](int packNumber, int pickNumber, bool cutShort) {
        if (cutShort)
            say(QStringLiteral("the journal's last line was incomplete and is left out"));
        say(QStringLiteral("resumed at pack %1, pick %2").arg(packNumber).arg(pickNumber));
    });
    connect(&server, &DraftServer::wentOn, this, [this] { say(QStringLiteral("going on")); });
    // Connected before HostRequest::store below, so that a failure to save the port is heard too.
    connect(&session_->settings(), &Settings::writeFailed, this, [this](const QString& path, const QString& reason) {
        notSaved_ = true;
        err_ << "quillmoor-host: the settings could not be saved: " << path << ": " << reason << "\n";
        err_.flush();
    });
    server.logs().setLogFolder(options_.logsDir);
    server.setRealPacks(options_.realPacks);
    // Read while the table fills, not when the draft starts.
    if (!options_.resume)
        server.readSets(options_.setup);
    if (!server.slotTable().listen(options_.port)) {
        err_ << "quillmoor-host: " << HostRequest::kBadPort << ": " << HostRequest::portTaken(options_.port) << "\n";
        err_.flush();
        return false;
    }
    // Stored only once listening has worked, so a port that is taken does not reach the settings.
    HostRequest::store(session_->settings(), HostRequest::Typed{options_.portText, false, QString()});
    if (options_.resume && !resume())
        return false;
    if (options_.resumeIfAny)
        resumeIfAny();
    say(QStringLiteral("listening on port %1").arg(server.slotTable().port()));

    // Made last, so no typed command is acted on until the port is taken and a resume is settled.
    stdin_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(stdin_.get(), &QSocketNotifier::activated, this, &Host::readStdin);
    return true;
}

// The draft counts as started, and the clocks run, before resumeDraft() is called, so handlers
// that run during the call find a draft in progress. A refusal takes started_ back, which leaves
// startDraft() free to begin a new draft; that call restarts the clocks.
QString Host::resumeFrom(const QString& path)
{
    DraftServer& server = session_->server();
    started_ = true;
    wall_.start();
    cpuAtStartUs_ = usage().cpuUs;
    const QString refusal = server.resumeDraft(path);
    if (!refusal.isEmpty()) {
        started_ = false;
        return refusal;
    }
    // The wait runs on the server's one-second tick.
    server.setResumeWait(options_.waitSeconds);
    return QString();
}

// A journal named on the command line goes before a search of the logs folder. Unlike
// resumeIfAny(), a refusal here ends the host.
bool Host::resume()
{
    const QString path =
        options_.journal.isEmpty() ? DraftJournal::newestUnfinished(options_.logsDir) : options_.journal;
    if (path.isEmpty()) {
        err_ << "quillmoor-host: --resume: no unfinished draft journal in " << options_.logsDir << "\n";
        err_.flush();
        return false;
    }
    const QString refusal = resumeFrom(path);
    if (refusal.isEmpty())
        return true;
    err_ << "quillmoor-host: --resume: " << refusal << "\n";
    err_.flush();
    // start() is already listening at this point, so the table has to be closed before the failure
    // is passed on.
    session_->server().closeAll();
    return false;
}

// Finding no journal is the normal case and prints nothing. No result is returned, because start()
// goes on either way.
void Host::resumeIfAny()
{
    const QString path = DraftJournal::newestUnfinished(options_.logsDir);
    if (path.isEmpty())
        return;
    // A journal that cannot be taken is left where it is for a look; the table starts afresh.
    const QString refusal = resumeFrom(path);
    if (refusal.isEmpty())
        return;
    // A refusal can have several lines; each gets the prefix, so the output stays at one complete
    // event per line.
    for (const QString& line : refusal.split(QLatin1Char('\n')))
        say(QStringLiteral("not resumed: %1: %2").arg(Printable::escaped(path), Printable::escaped(line)));
}

// Input comes in pieces that need not end at a line's end. After "sta" and then "rt\nqu", the loop
// runs "start" and keeps "qu" in typed_ for the next read.
void Host::readStdin()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At its end the input stays readable, so a notifier left on would call this function over and
    // over.
    if (n <= 0) {
        // End of input (or none to read): the draft goes on by itself.
        stdin_->setEnabled(false);
        return;
    }
    typed_.append(buffer, n);
    qsizetype newline;
    while ((newline = typed_.indexOf('\n')) >= 0) {
        // Trimming also takes off the carriage return of a line that ends in "\r\n".
        const QString line = QString::fromLatin1(typed_.left(newline)).trimmed();
        // The line is taken out before it is run, so typed_ holds only what is still to be done.
        typed_.remove(0, newline + 1);
        if (!line.isEmpty())
            command(line);
    }
}

void Host::command(const QString& line)
{
    if (line == kStart) {
        startDraft();
    } else if (line.startsWith(kAllow)) {
        const QString name = line.mid(kAllow.size()).trimmed();
        if (!session_->server().rejoin().allow(name))
            say(QStringLiteral("nobody waits for ") + name);
    } else if (line == kAgain) {
        // Works during a draft as well as after it: with draftsDone_ 0, raising the count from 1
        // to 2 makes 0 + 1 < 2 true in finishIfDone(), and another draft follows.
        ++draftsWanted_;
        say(QStringLiteral("drafts %1").arg(draftsWanted_));
        // Over and still waiting for codes: the host has said it need not wait.
        if (over_ && !ended_ && !nextPending_) {
            // Keeps a second "again", or a late code that reaches finishIfDone(), from queuing
            // nextDraft() twice.
            nextPending_ = true;
            QTimer::singleShot(0, this, &Host::nextDraft);
        }
    } else if (line == kQuit) {
        // Once the draft is over, quitting counts as success even if some codes have not come.
        if (over_)
            end(0);
        else
            end(1, QStringLiteral("quit before the draft was over"));
    } else if (line == kWaiting) {
        say(session_->server().waitingText());
    } else if (line.startsWith(kKick + QLatin1Char(' '))) {
        kick(line.mid(kKick.size() + 1).trimmed());
    } else {
        err_ << "quillmoor-host: unknown command \"" << line << "\" (type start, again, kick N, waiting, allow NAME or quit)\n";
        err_.flush();
    }
}

// Kicks through the console's row selection, whose rows count from 0: slot 3 is row 2. The
// selection is taken back afterwards, so no row stays marked for a later console action.
void Host::kick(const QString& slotText)
{
    bool ok = false;
    const int slot = slotText.toInt(&ok);
    HostConsole& console = session_->server().console();
    if (!ok || slot < 1 || slot > Limits::kSlots) {
        err_ << "quillmoor-host: kick takes a slot number 1 to 8\n";
        err_.flush();
        return;
    }
    console.selectRow(slot - 1);
    console.kick();
    console.selectRow(-1);
}

// Can be called more than once for one draft, since several joins may each queue it and "start"
// may be typed meanwhile; later calls return without a word.
void Host::startDraft()
{
    if (started_ || ended_)
        return;
    DraftServer& server = session_->server();
    const int players = DraftStart::countPlayers(server.players().shownNames());
    if (players == 0) {
        say(DraftStart::kNoPlayers);
        return;
    }
    const DraftSetup& setup = options_.setup;
    // packSets is filled up with empty names, so only the first packCount are joined: three packs
    // print as "A - B - C" with no trailing dashes.
    say(QStringLiteral("start %1 %2 players: %3")
            .arg(setup.type == DraftType::Booster ? QStringLiteral("booster") : QStringLiteral("rochester"))
            .arg(players)
            .arg(setup.packSets.mid(0, setup.packCount).join(QStringLiteral(" - "))));
    // The host started the timer as told; the players who will not see it are named.
    if (setup.type == DraftType::Booster && setup.boosterTimed) {
        for (const QString& name : server.olderClients())
            say(QStringLiteral("warning: ") + DraftServer::olderClientWarning(name));
    }
    // Set before the server is called, because its signals may arrive during the call and left()
    // marks a player as gone only in a started draft.
    started_ = true;
    wall_.start();
    cpuAtStartUs_ = usage().cpuUs;
    switch (server.startDraft(setup)) {
    case DraftServer::StartResult::NoPlayers:
        // Everybody left between the count and the start: wait for players again.
        started_ = false;
        say(DraftStart::kNoPlayers);
        break;
    case DraftServer::StartResult::UnusableSets:
        // The window lets the host choose other sets; here they came from the command line.
        end(1, server.startRefusal());
        break;
    // Nothing to do here: when seats are being fixed, the start goes on through the
    // seatFixingRequested and confirmed handlers.
    case DraftServer::StartResult::AlreadyStarted:
    case DraftServer::StartResult::FixingSeats:
    case DraftServer::StartResult::Started:
        break;
    }
}

void Host::joined(int index, const QString& name, const QString& address)
{
    if (index < 0 || index >= int(joined_.size()))
        return;
    joined_[index] = true;
    // Every line that names the player prints it from here, with nothing a terminal acts on.
    names_[index] = Printable::escaped(name);
    say(QStringLiteral("joined %1 %2 %3").arg(index + 1).arg(names_[index], Printable::escaped(address)));
    // A startAt of 0 leaves the start to the typed command. The count is compared with >=, so a
    // table that already has more players than asked for still starts.
    if (options_.startAt > 0 && !started_
        && DraftStart::countPlayers(session_->server().players().shownNames()) >= options_.startAt) {
        // After the newcomer has been told the table: the join's own messages go first.
        QTimer::singleShot(0, this, &Host::startDraft);
    }
}

void Host::roundStarted(int packNumber, int openerNumber)
{
    // The server's own: a resumed draft's options are its journal's.
    const QString set = session_->server().draftSetup().packSet(packNumber);
    if (openerNumber > 0)
        say(QStringLiteral("pack %1 round %2: %3").arg(packNumber).arg(openerNumber).arg(set));
    else
        say(QStringLiteral("pack %1: %2").arg(packNumber).arg(set));
}

// The clocks are read before anything is printed, so the time spent waiting for logs and codes is
// not counted.
void Host::draftEnded()
{
    wallNs_ = wall_.nsecsElapsed();
    cpuUs_ = usage().cpuUs - cpuAtStartUs_;
    over_ = true;
    say(QStringLiteral("over"));
    finishIfDone();
}

void Host::codeRelayed(int index, const QString& code)
{
    // A code that is no number is relayed as it came, but it settles nothing.
    const std::optional<std::int32_t> number = Wire::parseInt32(code);
    if (index < 0 || index >= int(coded_.size()) || !number)
        return;
    // A repeated code is printed again but changes nothing, as the flag stays true. A code that
    // comes before the draft is over is remembered, and finishIfDone() finds it later.
    coded_[index] = true;
    say(QStringLiteral("code %1 %2 %3").arg(index + 1).arg(names_[index]).arg(*number));
    finishIfDone();
}

// joined_ is cleared on the first report, so a second one for the same slot does nothing.
void Host::left(int index)
{
    if (index < 0 || index >= int(joined_.size()) || !joined_[index])
        return;
    joined_[index] = false;
    // A slot emptied before the start may be taken by somebody else. Marking it as gone then would
    // excuse the new player from sending a code.
    if (started_)
        gone_[index] = true;
    say(QStringLiteral("left %1 %2").arg(index + 1).arg(names_[index]));
    finishIfDone();
}

// The end needs three things in any order: the draft over, the logs written or failed, and no code
// outstanding. With players in two seats and the second one away, only the first one's code is
// waited for; seats that were never given to a player are passed over.
void Host::finishIfDone()
{
    if (!over_ || !logsSettled_ || ended_)
        return;
    // A seat whose player is away at the end has nobody to send its code.
    for (size_t i = 0; i < seated_.size(); ++i) {
        if (seated_[i] && !coded_[i] && !gone_[i] && !away_[i])
            return;
    }
    // The draft that has just ended is not yet in draftsDone_, hence the 1. With three wanted, 1 +
    // 1 < 3 goes on after the second draft, and 2 + 1 < 3 fails after the third.
    if (draftsDone_ + 1 < draftsWanted_) {
        // Out of the server's own call: the end of the draft is still being told.
        if (!nextPending_) {
            nextPending_ = true;
            QTimer::singleShot(0, this, &Host::nextDraft);
        }
        return;
    }
    end(0);
}

void Host::nextDraft()
{
    nextPending_ = false;
    // Between the queuing and this call "quit" may have ended the host, so both flags are looked
    // at again.
    if (ended_ || !over_)
        return;
    ++draftsDone_;
    DraftServer& server = session_->server();
    server.newDraft();
    seated_ = {};
    coded_ = {};
    gone_ = {};
    away_ = {};
    // Players who stay do not join again, so the flags are taken from the server; left() would
    // ignore a slot whose flag is false.
    for (int i = 0; i < int(joined_.size()); ++i)
        joined_[i] = server.players().admitted(i);
    // Left true, this would let the next draft end before its own logs are written. notSaved_ is
    // kept on purpose of the exit status: one failed write marks the whole run.
    logsSettled_ = false;
    started_ = false;
    over_ = false;
    say(QStringLiteral("new draft %1 of %2").arg(draftsDone_ + 1).arg(draftsWanted_));
    // No join will come from players already at the table, so the count that joined() would check
    // is checked here.
    if (options_.startAt > 0 && DraftStart::countPlayers(server.players().shownNames()) >= options_.startAt)
        startDraft();
}

void Host::end(int status, const QString& why)
{
    if (ended_)
        return;
    // Set before the table is closed, so that players leaving because of the close cannot bring
    // finishIfDone() to a second end.
    ended_ = true;
    // A draft that went well but whose logs or settings are not on disk is no success.
    if (status == 0 && notSaved_)
        status = kNotSaved;
    if (!why.isEmpty()) {
        err_ << "quillmoor-host: " << why << "\n";
        err_.flush();
    }
    if (options_.stats) {
        // Nanoseconds divided by 1000 give microseconds: 2500000 ns print as 2500. Wall and CPU
        // time are those of the last draft that reached its end, and 0 if none did.
        err_ << "stats: start to over " << wallNs_ / 1000 << " us wall, " << cpuUs_ << " us cpu; peak memory "
             << usage().peakKb << " kB; longest wait for a seat " << longestWait_ << " s\n";
        err_.flush();
    }
    say(status == 0 || status == kNotSaved ? QStringLiteral("done") : QStringLiteral("stopped"));
    DraftServer& server = session_->server();
    // Sent before closeAll(), while the connections can still carry it.
    server.slotTable().sendClosToConnected();
    server.closeAll();
    // The notifier does not exist yet if the end comes from within start().
    if (stdin_)
        stdin_->setEnabled(false);
    emit finished(status);
}

// Flushed line by line, so a program reading through a pipe sees each event when it happens.
void Host::say(const QString& line)
{
    out_ << line << "\n";
    out_.flush();
}
