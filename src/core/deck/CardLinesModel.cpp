/*
 * Holds the lines and wraps each change in the begin and end calls Qt needs to keep attached views
 * in step. A caller finds a colour block by asking headerRow for its top and then blankRow, from
 * the row below, for its end.
 */
#include "core/deck/CardLinesModel.h"

#include "core/protocol/ColourGroups.h"

#include <algorithm>

const QString CardLinesModel::kBlank = QStringLiteral(" ");

QString CardLinesModel::Line::text() const
{
    switch (kind) {
    case Kind::Card: return name;
    case Kind::Header: return ColourGroups::header(group);
    case Kind::Blank: break;
    }
    return kBlank;
}

CardLinesModel::CardLinesModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent is one of the rows, and rows of a flat list have no children.
int CardLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

QVariant CardLinesModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= size())
        return {};
    return lines_.at(index.row()).text();
}

QStringList CardLinesModel::texts() const
{
    QStringList texts;
    for (const Line& l : lines_)
        texts.append(l.text());
    return texts;
}

int CardLinesModel::headerRow(int group) const
{
    for (int row = 0; row < size(); ++row) {
        if (lines_.at(row).kind == Line::Kind::Header && lines_.at(row).group == group)
            return row;
    }
    return -1;
}

int CardLinesModel::blankRow(int from) const
{
    // A negative start means the top; a start past the end finds nothing.
    for (int row = std::max(0, from); row < size(); ++row) {
        if (lines_.at(row).kind == Line::Kind::Blank)
            return row;
    }
    return -1;
}

void CardLinesModel::insert(int row, const Line& line)
{
    // Clamped before the views are told, so the announced row is the one filled. size() itself is
    // allowed and appends.
    row = std::clamp(row, 0, size());
    beginInsertRows(QModelIndex(), row, row);
    lines_.insert(row, line);
    endInsertRows();
}

void CardLinesModel::remove(int row)
{
    if (row < 0 || row >= size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    lines_.removeAt(row);
    endRemoveRows();
}

void CardLinesModel::reset(const QList<Line>& lines)
{
    beginResetModel();
    lines_ = lines;
    endResetModel();
}
