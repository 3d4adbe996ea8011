#include "DeckTool.h"

#include "core/deck/DeckFile.h"
#include "core/deck/DeckFormats.h"

#include <QSaveFile>

namespace {

const QString kUsage = QStringLiteral(
    "Usage:\n"
    "  quillmoor-deck code FILE.dec\n"
    "      Prints the security code of a saved deck, as the program computed it when the\n"
    "      deck was saved; compare it with the code shown in the draft information window.\n"
    "  quillmoor-deck export --to arena|mtgo|cockatrice FILE.dec [-o OUT]\n"
    "      Writes the deck in another program's import form: arena and mtgo are card lists\n"
    "      (\"4 Name\", the sideboard after a blank line), cockatrice a .cod file. Without -o\n"
    "      the deck goes to standard output.\n"
    "  quillmoor-deck --help\n"
    "      Shows this text.\n");

std::optional<DeckFile::Deck> readDeck(const QString& path, QTextStream& err)
{
    const DeckFile::ReadResult read = DeckFile::read(path);
    if (read.deck)
        return read.deck;
    if (read.line > 0)
        err << path << QStringLiteral(":") << read.line << QStringLiteral(": not a deck file: ") << read.error << Qt::endl;
    else
        err << path << QStringLiteral(": ") << read.error << Qt::endl;
    return std::nullopt;
}

int usageError(QTextStream& err, const QString& why)
{
    err << QStringLiteral("quillmoor-deck: ") << why << Qt::endl << kUsage;
    err.flush();
    return 2;
}

int code(const QStringList& args, QIODevice& data, QTextStream& err)
{
    if (args.size() != 1)
        return usageError(err, QStringLiteral("code takes one deck file"));
    const auto deck = readDeck(args.first(), err);
    if (!deck)
        return 1;
    data.write(QByteArray::number(DeckFile::securityCode(*deck)) + '\n');
    return 0;
}

int exportDeck(const QStringList& args, QIODevice& data, QTextStream& err)
{
    std::optional<DeckFormats::Format> format;
    QString input;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--to") || a == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return usageError(err, a + QStringLiteral(" needs a value"));
            const QString value = args.at(++i);
            if (a == QLatin1String("-o")) {
                output = value;
                continue;
            }
            format = DeckFormats::fromName(value);
            if (!format)
                return usageError(err, QStringLiteral("unknown format \"%1\" (%2)")
                                           .arg(value, DeckFormats::names().join(QStringLiteral(", "))));
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return usageError(err, QStringLiteral("unknown option ") + a);
        } else if (input.isEmpty()) {
            input = a;
        } else {
            return usageError(err, QStringLiteral("export takes one deck file"));
        }
    }
    if (!format)
        return usageError(err, QStringLiteral("export needs --to"));
    if (input.isEmpty())
        return usageError(err, QStringLiteral("export needs a deck file"));
    const auto deck = readDeck(input, err);
    if (!deck)
        return 1;
    const QByteArray bytes = DeckFormats::exportDeck(*deck, *format);
    if (output.isEmpty()) {
        data.write(bytes);
        return 0;
    }
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        err << output << QStringLiteral(": ") << file.errorString() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int runDeckTool(const QStringList& arguments, QIODevice& data, QTextStream& err)
{
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return usageError(err, QStringLiteral("no command"));
    const QString& command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        data.write(kUsage.toUtf8());
        return 0;
    }
    if (command == QLatin1String("code"))
        return code(args.mid(1), data, err);
    if (command == QLatin1String("export"))
        return exportDeck(args.mid(1), data, err);
    return usageError(err, QStringLiteral("unknown command ") + command);
}
