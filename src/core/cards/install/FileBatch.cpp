/*
 * Hands a set of files to the shared batch writer and returns their paths in the order given, or
 * its failure message.
 */
#include "core/cards/install/FileBatch.h"

#include "core/shell/FileWriter.h"

std::optional<QStringList> writeFileBatch(const QList<std::pair<QString, QByteArray>>& files, QString* error)
{
    if (const FileWriter::Outcome written = FileWriter::writeBatch(files); !written) {
        *error = written.message();
        return std::nullopt;
    }
    QStringList paths;
    for (const auto& file : files)
        paths.append(file.first);
    return paths;
}
