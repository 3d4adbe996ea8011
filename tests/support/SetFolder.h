#pragma once

#include "SetFixtures.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh working directory with small set files in it, for drafts that make real packs from
// disk; the previous working directory comes back when it goes.
class SetFolder {
public:
    SetFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~SetFolder() { QDir::setCurrent(previous_); }
    SetFolder(const SetFolder&) = delete;
    SetFolder& operator=(const SetFolder&) = delete;

    QString path() const { return dir_.path(); }

    // "<stem>.nd": packs of one rare, one uncommon and one common, each drawn from a pool of
    // three ("B<stem> R01", "U<stem> U01", "G<stem> C01", ...).
    void addSet(const QString& stem)
    {
        QList<SetFixtures::Card> cards = SetFixtures::pool(stem + QStringLiteral(" R"), 3, QStringLiteral("+"),
                                                           QStringLiteral("B"));
        cards += SetFixtures::pool(stem + QStringLiteral(" U"), 3, QStringLiteral("="), QStringLiteral("U"));
        cards += SetFixtures::pool(stem + QStringLiteral(" C"), 3, QStringLiteral("-"), QStringLiteral("G"));
        SetFixtures::write(path(), stem + QStringLiteral(".nd"), SetFixtures::dataFile(1, 1, 1, cards));
    }

    // "<stem>.ord": one card from each of three sheets of 21 lines ("R<stem> S1-01", ...).
    void addSheets(const QString& stem)
    {
        QList<QStringList> sheets;
        for (int k = 1; k <= 3; ++k)
            sheets.append(SetFixtures::sheet(QStringLiteral("R"), stem + QStringLiteral(" S%1-").arg(k), 21));
        SetFixtures::write(path(), stem + QStringLiteral(".ord"), SetFixtures::sheetFile({1, 1, 1}, sheets));
    }

    // "<stem>.nd": a cube of `cards` singletons ("W<stem> 001", "U<stem> 002", ...).
    void addCube(const QString& stem, int cards)
    {
        SetFixtures::write(path(), stem + QStringLiteral(".nd"),
                           SetFixtures::cubeFile(SetFixtures::cubeCards(stem + QStringLiteral(" "), cards)));
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};
