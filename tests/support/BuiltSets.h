#pragma once

#include <QDir>
#include <QString>

// The demo sets the build compiled, as the working directory for as long as this lives: the
// programs look their set files up there. The previous working directory comes back after.
class BuiltSets {
public:
    BuiltSets() : previous_(QDir::currentPath()), entered_(QDir::setCurrent(path())) {}
    ~BuiltSets() { QDir::setCurrent(previous_); }
    BuiltSets(const BuiltSets&) = delete;
    BuiltSets& operator=(const BuiltSets&) = delete;

    static QString path() { return qEnvironmentVariable("QUILLMOOR_BINARY_DIR") + QStringLiteral("/sets"); }
    // Whether the sets folder is the working directory now.
    bool entered() const { return entered_; }

private:
    QString previous_;
    bool entered_;
};
