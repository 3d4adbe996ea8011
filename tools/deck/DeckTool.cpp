/*
 * Runs the deck tool's subcommands: one prints a saved deck's security code, the other converts a
 * deck, or a folder of decks, to another program's format. runDeckTool drops the program name,
 * picks the subcommand and hands it the arguments that remain; the handler's return value is the
 * exit code. Results go to the data device as bytes and complaints to the err stream, so
 * redirected output does not mix with messages. Decks come in through readDeck, and files go out
 * through FileWriter.
 */
#include "DeckTool.h"

#include "core/deck/DeckFile.h"
#include "core/deck/DeckFormats.h"
#include "core/shell/FileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

const QString kUsage = QStringLiteral(
    "Usage:\n"
    "  quillmoor-deck code FILE.dec\n"
    "      Prints the security code of a saved deck, as the program computed it when the\n"
    "      deck was saved; compare it with the code shown in the draft information window.\n"
    "  quillmoor-deck export --to arena|mtgo|cockatrice|dek FILE.dec [-o OUT]\n"
    "      Writes the deck in another program's import form: arena and mtgo are card lists\n"
    "      (\"4 Name\", the sideboard after a blank line), cockatrice a .cod file, dek MTGO's\n"
    "      .dek file. Split and double-faced cards are spelt \"A/B\" for MTGO and\n"
    "      \"A /// B\" for Arena. Without -o the deck goes to standard output.\n"
    "  quillmoor-deck export --to FORMAT --all FOLDER [-o OUTFOLDER]\n"
    "      Exports every deck file (*.dec) in the folder, such as the decks saved after one\n"
    "      draft, each to a file of the same name ending in .txt, .cod or .dek, in OUTFOLDER\n"
    "      (default: the same folder). Nothing is written when a deck cannot be read, and\n"
    "      no export replaces its old file unless all of them can be written.\n"
    "  A deck file over 1 MB is refused.\n"
    "  quillmoor-deck --help\n"
    "      Shows this text.\n");

// The reason for a failed read is told here, so a caller only has to turn an empty result into
// exit code 1.
std::optional<DeckFile::Deck> readDeck(const QString& path, QTextStream& err)
{
    const DeckFile::ReadResult read = DeckFile::read(path);
    if (read.deck)
        return read.deck;
    // A line number above 0 places the fault inside the file, as in "a.dec:12: not a deck file:
    // ..."; otherwise the message names the file alone.
    if (read.line > 0)
        err << path << QStringLiteral(":") << read.line << QStringLiteral(": not a deck file: ") << read.error << Qt::endl;
    else
        err << path << QStringLiteral(": ") << read.error << Qt::endl;
    return std::nullopt;
}

// Returns the exit code itself, so that a caller can report and leave in one statement.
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

bool written(const FileWriter::Outcome& outcome, QTextStream& err)
{
    if (!outcome)
        err << outcome.message() << Qt::endl;
    return outcome.ok();
}

// Every deck of the folder, read before anything is written, so one damaged deck leaves no
// half-exported draft behind.
int exportFolder(const QString& folder, const QString& outFolder, DeckFormats::Format format, QTextStream& err)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        err << folder << QStringLiteral(": no such folder") << Qt::endl;
        return 1;
    }
    // The output folder has to exist already; it is not created here.
    const QDir out(outFolder.isEmpty() ? folder : outFolder);
    if (!out.exists()) {
        err << out.path() << QStringLiteral(": no such folder") << Qt::endl;
        return 1;
    }
    // Sorting by name fixes the order in which decks are read and complaints appear.
    const QStringList files = dir.entryList({QStringLiteral("*.dec")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        err << folder << QStringLiteral(": no deck files (*.dec)") << Qt::endl;
        return 1;
    }
    QList<std::pair<QString, QByteArray>> exports;
    // The loop goes on after a bad deck, so one run names every file that cannot be read; the flag
    // then stops the export before the first write.
    bool allRead = true;
    for (const QString& name : files) {
        const auto deck = readDeck(dir.filePath(name), err);
        if (!deck) {
            allRead = false;
            continue;
        }
        // completeBaseName cuts only the last suffix, so "draft.1.dec" and "draft.2.dec" keep
        // different names. No dot is added here, so fileSuffix has to bring its own.
        exports.append({out.filePath(QFileInfo(name).completeBaseName() + DeckFormats::fileSuffix(format)),
                        DeckFormats::exportDeck(*deck, format)});
    }
    if (!allRead)
        return 1;
    // All or none: a disk that fills up halfway leaves every old export as it was.
    return written(FileWriter::writeBatch(exports), err) ? 0 : 1;
}

int exportDeck(const QStringList& args, QIODevice& data, QTextStream& err)
{
    std::optional<DeckFormats::Format> format;
    QString input;
    QString output;
    QString folder;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--to") || a == QLatin1String("-o") || a == QLatin1String("--all")) {
            if (i + 1 >= args.size())
                return usageError(err, a + QStringLiteral(" needs a value"));
            // Stepping i here takes the value out of the loop, so a value may begin with "-"
            // without being read as an option. The reference a still names the option itself.
            const QString value = args.at(++i);
            if (a == QLatin1String("-o")) {
                output = value;
                continue;
            }
            if (a == QLatin1String("--all")) {
                folder = value;
                continue;
            }
            // Checked at once, so format is either unset or valid after the loop. When an option
            // is repeated, its last value counts.
            format = DeckFormats::fromName(value);
            if (!format)
                return usageError(err, QStringLiteral("unknown format \"%1\" (%2)")
                                           .arg(value, DeckFormats::names().join(QStringLiteral(", "))));
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // A lone "-" is too short to count as an option and is taken as the input file's name.
            return usageError(err, QStringLiteral("unknown option ") + a);
        } else if (input.isEmpty()) {
            input = a;
        } else {
            return usageError(err, QStringLiteral("export takes one deck file"));
        }
    }
    // These checks wait until the loop is over, because options may stand before or after the deck
    // file.
    if (!format)
        return usageError(err, QStringLiteral("export needs --to"));
    if (!folder.isEmpty() && !input.isEmpty())
        return usageError(err, QStringLiteral("export takes a deck file or --all FOLDER, not both"));
    if (!folder.isEmpty())
        return exportFolder(folder, output, *format, err);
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
    return written(FileWriter::write(output, bytes), err) ? 0 : 1;
}

} // namespace

int runDeckTool(const QStringList& arguments, QIODevice& data, QTextStream& err)
{
    // The first argument is the program's name; mid(1) of an empty list is empty too, so that case
    // ends as "no command".
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return usageError(err, QStringLiteral("no command"));
    const QString& command = args.first();
    // Help that was asked for is a result: it goes to data with exit code 0, while usageError
    // writes the same text to err and returns 2.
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
