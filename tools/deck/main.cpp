/*
 * Connects the deck tool to the process: results to standard output, messages to standard error,
 * its result as exit status.
 */
#include "DeckTool.h"

#include <QCoreApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile data;
    if (!data.open(stdout, QIODevice::WriteOnly))
        return 1;
    QTextStream err(stderr);
    const int result = runDeckTool(QCoreApplication::arguments(), data, err);
    err.flush();
    data.flush();
    return result;
}
