#pragma once

#include "HostOptions.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTextStream>

#include <array>
#include <memory>

class Session;
class SeatFixing;
class QSocketNotifier;

// The draft server with no window: the session's DraftServer and engines, driven by the
// command line and standard input, telling what happens one line per event on standard output.
class Host : public QObject {
    Q_OBJECT
public:
    // The exit status of a draft that ended but whose logs or settings could not be written.
    static constexpr int kNotSaved = 3;

    explicit Host(HostOptions options, QObject* parent = nullptr);
    ~Host() override;

    // Listens; false (with the reason on the error output) when the port cannot be taken.
    bool start();
    // A line typed on standard input: "start", "again" (one more draft after this one), "kick N",
    // "waiting", "allow NAME" or "quit".
    void command(const QString& line);

signals:
    // The host is done; status is the program's exit status.
    void finished(int status);

private:
    void joined(int index, const QString& name, const QString& address);
    void left(int index);
    void roundStarted(int packNumber, int openerNumber);
    void draftEnded();
    void codeRelayed(int index, const QString& code);
    void startDraft();
    // Goes on with the interrupted draft the options name; false once the reason is told.
    bool resume();
    // Resumes the journal at `path`; empty when it did, else why not (nothing changed then).
    QString resumeFrom(const QString& path);
    // Goes on with the newest unfinished draft when there is one it can take; else the table
    // stays a new one, with a line that says why a journal found was not taken.
    void resumeIfAny();
    void kick(const QString& slotText);
    void finishIfDone();
    // The draft is done and another is wanted: the same table goes back to the lobby.
    void nextDraft();
    void end(int status, const QString& why = QString());
    void say(const QString& line);
    void readStdin();

    HostOptions options_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<SeatFixing> seatFixing_;
    std::unique_ptr<QSocketNotifier> stdin_;
    QTextStream out_;
    QTextStream err_;
    QByteArray typed_;
    std::array<QString, 8> names_;
    std::array<bool, 8> joined_{};
    std::array<bool, 8> seated_{};
    std::array<bool, 8> coded_{};
    std::array<bool, 8> gone_{};
    std::array<bool, 8> away_{};
    bool logsSettled_ = false;
    bool notSaved_ = false;  // the logs or the settings failed to reach the disk
    bool started_ = false;
    QElapsedTimer wall_;
    qint64 wallNs_ = 0;
    qint64 cpuAtStartUs_ = 0;
    qint64 cpuUs_ = 0;
    int longestWait_ = 0;  // seconds, the most any seat was waited for
    bool over_ = false;
    int draftsWanted_ = 1;
    int draftsDone_ = 0;
    bool nextPending_ = false;
    bool ended_ = false;
};
