#pragma once

#include <QListWidget>
#include <QStringList>

// The lines a list shows, top to bottom.
inline QStringList lines(const QListWidget* list)
{
    QStringList l;
    for (int i = 0; i < list->count(); ++i)
        l.append(list->item(i)->text());
    return l;
}
