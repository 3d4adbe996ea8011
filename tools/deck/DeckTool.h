#pragma once

#include <QStringList>
#include <QTextStream>

// The deck tool's command line: runs one subcommand and returns the exit code (0 done, 1 a
// file that could not be read or written, 2 a command line it does not understand). Exported
// decks go to `data` when no output file is named.
int runDeckTool(const QStringList& arguments, QIODevice& data, QTextStream& err);
