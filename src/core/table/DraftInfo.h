#pragma once

#include "core/protocol/Limits.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The rows of the draft information window: for each slot index 0..7 the player's name,
// address and security code. Rows are only overwritten, never added or removed; a blank row
// holds a single space. The host's server and the host's own client write the same rows.
class DraftInfo : public QObject {
    Q_OBJECT
public:
    enum Column { Names = 0, Addresses = 1, Codes = 2 };
    static constexpr int kRows = Limits::kSlots;

    explicit DraftInfo(QObject* parent = nullptr);

    QString row(Column column, int index) const;
    QStringList rows(Column column) const;
    // Out-of-range indexes are ignored.
    void setRow(Column column, int index, const QString& text);
    void setName(int index, const QString& text) { setRow(Names, index, text); }
    void setAddress(int index, const QString& text) { setRow(Addresses, index, text); }
    void setCode(int index, const QString& text) { setRow(Codes, index, text); }

signals:
    void rowChanged(int column, int index, const QString& text);

private:
    QStringList columns_[3];
};
