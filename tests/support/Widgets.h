#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <utility>

// The control of a window (or of a view inside it) by its object name: "cmdStart", or an
// indexed one as child<CircleShape>(&window, "shaDot", 3) for "shaDot(3)". A name that is
// missing, taken twice or of another type stops the test with the name in the message, since
// no step after it could mean anything.
template <class W>
W* child(const QObject* window, const QString& name)
{
    const QList<W*> found = window->findChildren<W*>(name);
    if (found.size() == 1)
        return found.first();
    const QByteArray what = name.toLatin1() + " in " + window->objectName().toLatin1() + ": "
                            + (found.isEmpty() ? QByteArray("no such control of the asked type")
                                               : QByteArray("the name is taken more than once"));
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    qFatal("%s", what.constData());
}

template <class W>
W* child(const QObject* window, const char* name)
{
    return child<W>(window, QString::fromLatin1(name));
}

template <class W>
W* child(const QObject* window, const char* name, int index)
{
    return child<W>(window, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
}

// Every control of an indexed array ("cboPack(0)", "cboPack(1)", ...), in the order of its index.
template <class W>
QList<W*> indexed(const QObject* window, const char* name)
{
    const QRegularExpression pattern(QStringLiteral("^%1\\((\\d+)\\)$").arg(QLatin1String(name)));
    QList<std::pair<int, W*>> found;
    for (W* w : window->findChildren<W*>(pattern))
        found.append({pattern.match(w->objectName()).captured(1).toInt(), w});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<W*> controls;
    for (const auto& entry : found)
        controls.append(entry.second);
    if (controls.isEmpty()) {
        const QByteArray what = QByteArray(name) + "(...) in " + window->objectName().toLatin1() + ": no such controls";
        QTest::qFail(what.constData(), __FILE__, __LINE__);
        qFatal("%s", what.constData());
    }
    return controls;
}
