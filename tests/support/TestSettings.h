#pragma once

#include <QTemporaryDir>
#include <QString>

// A settings file in a fresh temporary folder, gone when the test ends.
class TestSettingsFile {
public:
    TestSettingsFile() : path_(dir_.filePath(QStringLiteral("Quillmoor.ini"))) {}
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};
