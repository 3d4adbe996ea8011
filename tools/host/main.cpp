// quillmoor-host: hosts a draft with no window, on the same server and draft rules as the
// program's server window.
#include "Host.h"
#include "HostOptions.h"
#include "core/shell/PlainEventLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    usePlainEventLoop();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmoor-host"));

    QTextStream err(stderr);
    const HostOptions::Parsed parsed = HostOptions::parse(QCoreApplication::arguments());
    if (parsed.help) {
        QTextStream(stdout) << parsed.helpText;
        return 0;
    }
    if (!parsed.options) {
        err << "quillmoor-host: " << parsed.error << "\n(quillmoor-host --help tells the options)\n";
        return 2;
    }
    const HostOptions& options = *parsed.options;
    // The packs are made from the set files of the working folder, as the program does.
    if (!options.setsDir.isEmpty() && !QDir::setCurrent(options.setsDir)) {
        err << "quillmoor-host: --sets " << options.setsDir << ": cannot enter the folder\n";
        return 2;
    }

    Host host(options);
    QObject::connect(&host, &Host::finished, &app, [](int status) { QCoreApplication::exit(status); },
                     Qt::QueuedConnection);
    if (!host.start())
        return 1;
    return app.exec();
}
