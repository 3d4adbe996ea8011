#pragma once

#include "JoinAs.h"
#include "ServerTable.h"

#include "core/draft/DraftStart.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline const QString kMirage = QStringLiteral("Mirage");

// An untimed draft of three Mirage packs.
inline DraftSetup mirageDraft(DraftType type = DraftType::Booster)
{
    DraftSetup s;
    s.type = type;
    s.timed = false;
    s.packSets = QStringList{kMirage, kMirage, kMirage, QString(), QString(), QString()};
    s.packCount = 3;
    return s;
}

// The last pack a connection was handed, without its "BOOS" and "~".
inline QString lastPack(const QString& bytes)
{
    const qsizetype at = bytes.lastIndexOf(QLatin1String("BOOS"));
    if (at < 0)
        return QString();
    return bytes.mid(at + 4, bytes.indexOf(QLatin1Char('~'), at) - at - 4);
}

// The seat key in what a connection heard, the last one when there are several.
inline QString keyIn(const QString& bytes)
{
    static const QRegularExpression key(QStringLiteral("SKEY([0-9a-f]{32})~"));
    QString found;
    for (const QRegularExpressionMatch& m : key.globalMatch(bytes))
        found = m.captured(1);
    return found;
}

// Ann, Bob and Cid joined from 10.0.0.1 to 10.0.0.3 and drawn to seats 0, 1, 2, each keeping
// the seat key it heard, and the Mirage draft started; what they heard before it is forgotten.
// The set file must be in the working directory (SetFolder) for as long as the table plays.
struct MirageTable : ServerTable {
    explicit MirageTable(DraftType type = DraftType::Booster, const QString& logs = QString())
    {
        if (!logs.isEmpty())
            server.logs().setLogFolder(logs);
        ann = joinKeeping(QStringLiteral("Ann"));
        bob = joinKeeping(QStringLiteral("Bob"));
        cid = joinKeeping(QStringLiteral("Cid"));
        random.script({0.0});
        server.startDraft(mirageDraft(type));
    }

    FakeConnection* ann = nullptr;
    FakeConnection* bob = nullptr;
    FakeConnection* cid = nullptr;
    QHash<QString, QString> keys;  // by name

private:
    FakeConnection* joinKeeping(const QString& name)
    {
        FakeConnection* c = connect(QStringLiteral("10.0.0.%1").arg(players.size() + 1));
        c->deliver(joinAs(name));
        keys[name] = keyIn(c->written());
        ServerTable::forget();
        return c;
    }
};
