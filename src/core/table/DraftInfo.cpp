/*
 * Holds three columns of kRows strings, each starting as a single space; setRow() is the one way
 * to change them.
 */
#include "core/table/DraftInfo.h"

DraftInfo::DraftInfo(QObject* parent) : QObject(parent)
{
    for (auto& column : columns_) {
        for (int i = 0; i < kRows; ++i)
            column.append(QStringLiteral(" "));
    }
}

QString DraftInfo::row(Column column, int index) const
{
    if (index < 0 || index >= kRows)
        return QString();
    return columns_[column].at(index);
}

QStringList DraftInfo::rows(Column column) const { return columns_[column]; }

void DraftInfo::setRow(Column column, int index, const QString& text)
{
    if (index < 0 || index >= kRows)
        return;
    columns_[column][index] = text;
    // Sent after the store, even when the text is the same as before.
    emit rowChanged(column, index, text);
}
