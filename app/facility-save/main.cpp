// facility-save: inspects and writes the game's save files.
//   facility-save show PATH            print the record as canonical JSON
//   facility-save write IN.json OUT    write a save holding the record IN.json describes
//   facility-save check PATH           exit 0 for a save the game loads, else 1 with the reason
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/facility-save/SaveJson.h"
#include "game/persistence/SaveFile.h"

namespace {

int Usage() {
    std::fputs(
        "usage: facility-save show PATH | write IN.json OUT.dat | check PATH\n"
        "  show   print the save's record as canonical JSON\n"
        "  write  write a save from a JSON description (\"-\" reads standard input)\n"
        "  check  exit 0 for a save the game loads, 1 with a one-line reason otherwise\n",
        stderr);
    return 2;
}

// Bytes after the record: the .NET serializer ignores them and so does the game, so every verb
// reads such a file and says so.
void WarnAboutTrailingBytes(const std::string& path, size_t count) {
    if (count > 0)
        std::fprintf(stderr,
                     "facility-save: warning: %s: %zu byte(s) after the end of the record "
                     "(ignored)\n",
                     path.c_str(), count);
}

int Show(const std::string& path) {
    const SaveRecordReadResult result = SaveFile::ReadRecord(path);
    if (!result) {
        std::fprintf(stderr, "facility-save: %s\n", result.error.c_str());
        return 1;
    }
    WarnAboutTrailingBytes(path, result.trailingBytes);
    std::fputs(SaveJson::ToJson(*result.record).c_str(), stdout);
    return 0;
}

int Write(const std::string& in, const std::string& out) {
    std::stringstream text;
    if (in == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream file(in, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "facility-save: %s: cannot open\n", in.c_str());
            return 1;
        }
        text << file.rdbuf();
    }
    SaveRecord record;
    if (const std::string error = SaveJson::FromJson(text.str(), record); !error.empty()) {
        std::fprintf(stderr, "facility-save: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    const SaveFile::WriteResult written = SaveFile::Write(out, record);
    if (!written.replaced) {
        std::fprintf(stderr, "facility-save: %s\n", written.error.c_str());
        return 1;
    }
    // The file is in place; only its folder could not be flushed.
    if (!written.error.empty())
        std::fprintf(stderr, "facility-save: warning: %s\n", written.error.c_str());
    return 0;
}

// Whether the game loads the file, by the rules it applies when loading.
int Check(const std::string& path) {
    SaveRecordReadResult result = SaveFile::ReadRecord(path);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    WarnAboutTrailingBytes(path, result.trailingBytes);
    if (!result.refusal.empty()) {
        std::fprintf(stderr, "%s (the game cannot load this record)\n", result.refusal.c_str());
        return 1;
    }
    const SaveData data = std::move(*result.record).ToSaveData();
    if (const std::string why = SaveAcceptance::WhyLevelRefuses(data); !why.empty()) {
        std::fprintf(stderr, "%s: %s (the game cannot load this record)\n", path.c_str(),
                     why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string verb = argv[1];
    if (verb == "show" && argc == 3) return Show(argv[2]);
    if (verb == "write" && argc == 4) return Write(argv[2], argv[3]);
    if (verb == "check" && argc == 3) return Check(argv[2]);
    return Usage();
}
