#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Writes a set's files as one batch through the program's file writer: every file is written
// in full and synced before any replaces the old one, so a failure leaves the folder as it was. Returns the paths written, or nothing
// with *error set ("<path>: cannot be written: <reason>").
std::optional<QStringList> writeFileBatch(const QList<std::pair<QString, QByteArray>>& files, QString* error);
