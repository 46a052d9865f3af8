#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/persistence/SaveData.h"

// Shared by the save tests: files, byte surgery on encoded saves, and the .NET peer.
namespace savetest {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, std::string_view text);

// A fresh folder under the system's temporary folder, removed with its files at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

Bytes I32(int32_t v);
Bytes Str(std::string_view s);  // raw bytes of the text
Bytes Lps(std::string_view s);  // length-prefixed
Bytes Cat(std::initializer_list<Bytes> parts);
// Replaces the one occurrence of `from` (fails the test if there is not exactly one).
Bytes Replace(const Bytes& bytes, const Bytes& from, const Bytes& to);
Bytes ReplaceAll(const Bytes& bytes, const Bytes& from, const Bytes& to);
size_t Find(const Bytes& bytes, const Bytes& pattern, size_t from = 0);

// A mid-game record: three items, two quest items, two generator slots (ids as Mono numbers
// them: list 4, maps 5 and 6, items array 7, comparer 8, pairs 9 and 11, items 12 to 14).
SaveData MidGame();

// Floats compared by their bits, so NaN payloads and -0 count.
bool SameRecord(const SaveData& a, const SaveData& b);

// The .NET serializer as a command-line program (../shared/tools/nrbf-peer/run).
struct ProgramOutput {
    int status = -1;
    std::string out;
    std::string err;
};
class Peer {
public:
    // Empty when the peer is there; otherwise why not (tests then fail with it).
    static std::string Missing();
    static ProgramOutput Run(const std::vector<std::string>& args);
};

// Runs a program (looked up on PATH) and collects its exit status and output.
ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args);

}  // namespace savetest
