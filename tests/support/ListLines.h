#pragma once

#include <QAbstractItemModel>
#include <QListView>
#include <QStringList>

// The lines a list shows, top to bottom: a QListWidget's items or a list view's model.
inline QStringList lines(const QListView* list)
{
    QStringList l;
    const QAbstractItemModel* model = list->model();
    for (int i = 0; model && i < model->rowCount(); ++i)
        l.append(model->index(i, 0).data().toString());
    return l;
}

// Makes `row` the list's current line, selected alone, as a click does.
inline void setCurrentRow(QListView* list, int row) { list->setCurrentIndex(list->model()->index(row, 0)); }
