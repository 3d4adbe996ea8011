#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QTemporaryDir;
class Session;

// One headless player: a session of its own whose client connects like any other and takes a
// card whenever a pick is expected. It prefers the colours it has picked most so far, so its
// picks look like a player's rather than noise. In a Rochester draft it picks on its own turn,
// answers each review at once (or, at a human pace, when the review countdown runs out, as a
// player's would) and confirms each finished pack.
class Bot : public QObject {
    Q_OBJECT
public:
    Bot(const QString& name, const QString& host, quint16 port, int delayMs, QObject* parent = nullptr);
    ~Bot() override;

    // A human pace lets each Rochester review run its full countdown before answering.
    void setHumanPace(bool human) { humanPace_ = human; }
    bool humanPace() const { return humanPace_; }

    void start();
    QString name() const { return name_; }
    int picks() const { return picks_; }

signals:
    // The connection is gone (closed by the server, or failed); ok is false on a failure.
    void finished(bool ok, const QString& why);

private:
    void pickSoon();
    void pick();
    void endReview();
    int chooseRow() const;

    QString name_;
    QString host_;
    quint16 port_;
    int delayMs_;
    int picks_ = 0;
    bool humanPace_ = false;
    std::unique_ptr<QTemporaryDir> store_;
    std::unique_ptr<Session> session_;
};
