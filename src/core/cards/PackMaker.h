#pragma once

#include <QString>

#include <optional>

class Random;

// Makes the packs of a draft from the set files in a folder, reading them afresh for every
// pack. Every draw comes from the Random it is given.
class PackMaker {
public:
    // An empty folder means the working directory, looked up at each call.
    explicit PackMaker(Random& random, QString folder = QString());

    // A random pack ("Xname|Yname|..."): the rares, then the uncommons, then the commons.
    // Nothing when the set data file cannot be opened or read or is malformed, including a
    // pool too small for what a pack draws from it; the server then shows
    // SetData::kErrorReadingFile and ends.
    std::optional<QString> MakePack(const QString& setName);

    // A pack cut from the set's print sheets, sheet 3 first. When the sheet file is missing,
    // empty or unusable this is MakePack's pack and fellBack is set: the caller then switches
    // the real-packs option off (which stores "Server" "Reality" "0").
    std::optional<QString> MakeRealPack(const QString& setName, bool& fellBack);

    // The position after p (1..s) on a sheet of s lines: a weighted step of 1 to 21, wrapping
    // past the end, or a jump back to 1 once in 4000 draws.
    static int NextSheetPosition(int p, int s, Random& random);

private:
    Random& random_;
    QString folder_;
};
