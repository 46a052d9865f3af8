// facility-save: inspects and writes the game's save files.
//   facility-save show PATH            print the record as canonical JSON
//   facility-save write IN.json OUT    write a save holding the record IN.json describes
//   facility-save check PATH           exit 0 for a good save, else 1 with the reason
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
        "  check  exit 0 for a good save, 1 with a one-line reason otherwise\n",
        stderr);
    return 2;
}

int Show(const std::string& path) {
    const SaveReadResult result = SaveFile::Read(path);
    if (!result) {
        std::fprintf(stderr, "facility-save: %s\n", result.error.c_str());
        return 1;
    }
    if (result.trailingBytes > 0)
        std::fprintf(stderr,
                     "facility-save: warning: %s: %zu byte(s) after the end of the record\n",
                     path.c_str(), result.trailingBytes);
    std::fputs(SaveJson::ToJson(*result.data).c_str(), stdout);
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
    SaveData data;
    if (const std::string error = SaveJson::FromJson(text.str(), data); !error.empty()) {
        std::fprintf(stderr, "facility-save: %s: %s\n", in.c_str(), error.c_str());
        return 1;
    }
    if (const std::string error = SaveFile::Write(out, data); !error.empty()) {
        std::fprintf(stderr, "facility-save: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Stricter than loading: bytes after the record mean the file is not what a save writes.
int Check(const std::string& path) {
    const SaveReadResult result = SaveFile::Read(path);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (result.trailingBytes > 0) {
        std::fprintf(stderr, "%s: %zu byte(s) after the end of the record\n", path.c_str(),
                     result.trailingBytes);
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
