#pragma once

#include <QStringList>
#include <QTextStream>

// The installer's command line: runs one subcommand and returns the exit code. Kept apart
// from main() so the output streams can be any text streams.
int runSetsTool(const QStringList& arguments, QTextStream& out, QTextStream& err);
