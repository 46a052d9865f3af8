/*
 * Gives the save tests their file access, byte builders and a way to run another program. I32, Str
 * and Lps each encode one value, Cat joins the pieces, and Find locates such a piece in an encoded
 * save so that Replace and ReplaceAll can return a copy with it swapped. RunProgram starts a child
 * whose output goes to files in a TempDir and reads them back with ReadFile; Peer::Run hands it
 * the peer's script through bash. Run does not check that the script is there, which is what
 * Missing is for.
 */
#include "tests/game/persistence/SaveTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace savetest {

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, std::string_view text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "facility-save-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so the path can be taken from the
    // pattern only after this call.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Bytes I32(int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes, low byte first: -3 becomes fd
    // ff ff ff.
    const auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Bytes Str(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes Lps(std::string_view s) {
    Bytes out;
    auto n = static_cast<uint32_t>(s.size());
    // The length goes out seven bits at a time, lowest first, with the top bit set while more
    // bytes follow: 200 becomes c8 01, and 4 stays 04.
    while (n >= 0x80) {
        out.push_back(uint8_t(n | 0x80));
        n >>= 7;
    }
    out.push_back(uint8_t(n));
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

size_t Find(const Bytes& bytes, const Bytes& pattern, size_t from) {
    // An empty pattern counts as not found. ReplaceAll depends on this, since an empty match would
    // never move it forward.
    if (pattern.empty() || bytes.size() < pattern.size()) return std::string::npos;
    for (size_t i = from; i + pattern.size() <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern.data(), pattern.size()) == 0) return i;
    return std::string::npos;
}

Bytes Replace(const Bytes& bytes, const Bytes& from, const Bytes& to) {
    const size_t at = Find(bytes, from);
    EXPECT_NE(at, std::string::npos) << "pattern not found";
    if (at == std::string::npos) return bytes;
    // Searching from at + 1, not from the end of the match, also catches a second occurrence that
    // overlaps the first.
    EXPECT_EQ(Find(bytes, from, at + 1), std::string::npos) << "pattern found more than once";
    Bytes out(bytes.begin(), bytes.begin() + at);
    out.insert(out.end(), to.begin(), to.end());
    out.insert(out.end(), bytes.begin() + at + from.size(), bytes.end());
    return out;
}

Bytes ReplaceAll(const Bytes& bytes, const Bytes& from, const Bytes& to) {
    Bytes out;
    size_t i = 0;
    while (true) {
        const size_t at = Find(bytes, from, i);
        if (at == std::string::npos) break;
        out.insert(out.end(), bytes.begin() + i, bytes.begin() + at);
        out.insert(out.end(), to.begin(), to.end());
        // The search goes on in the source after the match, so bytes just inserted are not
        // searched again, even when `to` contains `from`.
        i = at + from.size();
    }
    out.insert(out.end(), bytes.begin() + i, bytes.end());
    return out;
}

SaveData MidGame() {
    SaveData d;
    // These values are exact in binary. Variants() searches for x as 00 40 fb 41 and for z as 00
    // 00 e2 40, so a change here needs the same change there.
    d.positions = {31.40625f, -3.5f, 7.0625f};
    d.isFirstStart = true;
    d.IsNeedMessageDoor = true;
    d.InventoryItems = {{"Small gear", ItemType::SmallGear},
                        {"Energy cell", ItemType::Energy},
                        {"Belt", ItemType::Belt}};
    d.QuestItems.Add("QuestItem_A", true);
    d.QuestItems.Add("QuestItem_B", true);
    d.GeneratorItems.Add("Slot_1", false);
    d.GeneratorItems.Add("Slot_2", true);
    return d;
}

bool SameRecord(const SaveData& a, const SaveData& b) {
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    return bits(a.positions.x) == bits(b.positions.x) &&
           bits(a.positions.y) == bits(b.positions.y) &&
           bits(a.positions.z) == bits(b.positions.z) && a.isMessageAudio == b.isMessageAudio &&
           a.isFirstStart == b.isFirstStart &&
           a.IsNeedMessageGenerator == b.IsNeedMessageGenerator &&
           a.IsNeedMessageDoor == b.IsNeedMessageDoor && a.InventoryItems == b.InventoryItems &&
           a.QuestItems == b.QuestItems && a.GeneratorItems == b.GeneratorItems;
}

ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    const std::string out = dir.File("out"), err = dir.File("err");
    ProgramOutput result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Output goes to files so that the parent can simply wait and read afterwards, with no
        // pipe to fill up. The child leaves through _exit, which skips the destructor that would
        // remove the folder the parent still needs.
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
            ::_exit(126);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1; 126 means its output could not be redirected and 127
    // that the program could not be started.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes o = ReadFile(out), e = ReadFile(err);
    result.out.assign(o.begin(), o.end());
    result.err.assign(e.begin(), e.end());
    return result;
}

namespace {

std::string PeerPath() {
    const char* source = std::getenv("FACILITY_SOURCE_DIR");
    return std::string(source ? source : ".") + "/../shared/tools/nrbf-peer/run";
}

}  // namespace

std::string Peer::Missing() {
    if (!std::getenv("FACILITY_SOURCE_DIR")) return "FACILITY_SOURCE_DIR is not set";
    if (::access(PeerPath().c_str(), X_OK) != 0)
        return "the .NET peer is missing at " + PeerPath() +
               " (the shared folder must sit beside the repository)";
    return "";
}

ProgramOutput Peer::Run(const std::vector<std::string>& args) {
    // The peer compiles itself into a cache on first use; keep that in the build folder.
    ::setenv("NRBF_PEER_CACHE", FACILITY_PEER_CACHE, 1);
    return RunProgram("/bin/bash", [&] {
        std::vector<std::string> all = {PeerPath()};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }());
}

}  // namespace savetest
