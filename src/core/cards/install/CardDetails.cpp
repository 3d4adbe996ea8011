#include "core/cards/install/CardDetails.h"

#include "core/cards/install/SetCompiler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

QString CardDetails::keyOf(const QString& name)
{
    static const QRegularExpression slashes(QStringLiteral("\\s*/+\\s*"));
    QString key = SetCompiler::plainText(name).simplified().toCaseFolded();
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
    ++seen_;
    const QString name = card.value(QLatin1String("name")).toString();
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

bool CardDetails::addFile(const QString& path, const QSet<QString>& wantedKeys, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: not readable JSON: %2 at byte %3")
                     .arg(path, parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    const QJsonObject root = doc.object();
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : root;
    const qsizetype before = seen_;
    const auto takeAll = [&](const QJsonArray& cards) {
        for (const QJsonValue& card : cards)
            take(card.toObject(), wantedKeys);
    };
    if (data.value(QLatin1String("cards")).isArray()) {
        takeAll(data.value(QLatin1String("cards")).toArray());
    } else {
        for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
            if (it->isArray())
                takeAll(it->toArray());  // a card by name: its faces
            else if (it->toObject().value(QLatin1String("cards")).isArray())
                takeAll(it->toObject().value(QLatin1String("cards")).toArray());  // a set by its code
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
    const auto found = byKey_.constFind(keyOf(name));
    return found == byKey_.cend() ? nullptr : &*found;
}
