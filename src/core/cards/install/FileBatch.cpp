#include "core/cards/install/FileBatch.h"

#include <QSaveFile>

#include <memory>
#include <vector>

std::optional<QStringList> writeFileBatch(const QList<std::pair<QString, QByteArray>>& files, QString* error)
{
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const auto& [path, bytes] : files) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size()) {
            *error = QStringLiteral("%1: cannot be written: %2").arg(path, file->errorString());
            return std::nullopt;
        }
        pending.push_back(std::move(file));
    }
    QStringList written;
    for (const auto& file : pending) {
        if (!file->commit()) {
            *error = QStringLiteral("%1: cannot be written: %2").arg(file->fileName(), file->errorString());
            return std::nullopt;
        }
        written.append(file->fileName());
    }
    return written;
}
