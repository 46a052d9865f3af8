/*
 * Checks that AudioClip decodes WAV and Ogg Vorbis sounds into float samples and refuses unusable
 * input with a reason. The WAV tests assemble their bytes in memory: FormatChunk describes the
 * samples, PutChunk frames a payload, and Wav or Riff wraps the chunks into a file image. Ogg
 * input comes from fixture files, from damaged copies of one, or from a generator of silent
 * streams. Decode reports failure through its error string, whereas the LoadFile tests look for
 * warnings in the log. A Log::Capture therefore has to exist before the call whose messages it
 * should collect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"
#include "tests/engine/audio/LogMatch.h"
#include "tests/support/Bombs.h"

using engine::AudioClip;

namespace {

// WAV numbers are little-endian, so the low byte goes first: 0xFFFE becomes FE FF.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Frames a payload as a RIFF chunk. The default for declared means "use the real size"; another
// value writes a false size, which is how the tests imitate damaged files. The pad byte after an
// odd payload isn't counted in the size: three bytes are declared as 3 but take up 4.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& payload,
              uint32_t declared = UINT32_MAX) {
    out.insert(out.end(), id, id + 4);
    Put32(out, declared == UINT32_MAX ? uint32_t(payload.size()) : declared);
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() & 1) out.push_back(0);
}
std::vector<uint8_t> FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                 uint16_t subTag = 0) {
    std::vector<uint8_t> fmt;
    Put16(fmt, tag);
    Put16(fmt, channels);
    Put32(fmt, rate);
    // Bytes per second, then bytes per frame: 8000 Hz mono at 16 bits gives 16000 and 2.
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, uint16_t(channels * bits / 8));
    Put16(fmt, bits);
    // The extensible form adds 24 bytes to the basic 16. Its size field says 22 because it doesn't
    // count its own two bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
    // sub-format. The real encoding sits in subTag, at the start of that last field, and the other
    // 14 bytes are zero.
    if (tag == 0xFFFE) {
        Put16(fmt, 22);
        Put16(fmt, bits);
        Put32(fmt, 3);
        Put16(fmt, subTag);
        for (int i = 0; i < 14; ++i) fmt.push_back(0);
    }
    return fmt;
}
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size covers the "WAVE" tag and the chunks, but not the 8 bytes of "RIFF" and the
    // size itself.
    Put32(out, uint32_t(chunks.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}
std::vector<uint8_t> Wav(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", fmt);
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}
// Copies the values in the host's byte order, so the result is WAV sample data only on a
// little-endian machine.
template <typename T>
std::vector<uint8_t> Raw(std::initializer_list<T> values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

std::filesystem::path Fixture(const char* name) {
    // Without the variable the path is relative to the working directory, which then has to be the
    // source root.
    const char* root = std::getenv("FACILITY_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "tests/engine/audio/data" / name;
}

}  // namespace

// Every sample encoding we read: the same two values (half scale up, full scale down) in each.
TEST(AudioClipWav, DecodesEverySampleEncoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> fmt;
        std::vector<uint8_t> data;
    };
    // Each pair must decode to 0.5 and -1. 8-bit samples are unsigned around 128, so 192 gives
    // (192 - 128) / 128 = 0.5 and 0 gives -1. Signed samples are divided by their full scale:
    // 16384 / 32768 = 0.5, and the 24-bit bytes 0, 0, 0x40 read as 0x400000 / 0x800000. The
    // extensible cases repeat integer and float data with the encoding given in subTag.
    const Case cases[] = {
        {"8-bit", FormatChunk(1, 1, 8000, 8), Bytes({192, 0})},
        {"16-bit", FormatChunk(1, 1, 8000, 16), Raw<int16_t>({16384, -32768})},
        {"24-bit", FormatChunk(1, 1, 8000, 24), Bytes({0, 0, 0x40, 0, 0, 0x80})},
        {"32-bit", FormatChunk(1, 1, 8000, 32), Raw<int32_t>({1 << 30, INT32_MIN})},
        {"float", FormatChunk(3, 1, 8000, 32), Raw<float>({0.5f, -1.0f})},
        {"double", FormatChunk(3, 1, 8000, 64), Raw<double>({0.5, -1.0})},
        {"extensible 16-bit", FormatChunk(0xFFFE, 1, 8000, 16, 1), Raw<int16_t>({16384, -32768})},
        {"extensible float", FormatChunk(0xFFFE, 1, 8000, 32, 3), Raw<float>({0.5f, -1.0f})},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto clip = AudioClip::Decode(Wav(c.fmt, c.data), c.what, error);
        ASSERT_TRUE(clip) << c.what << ": " << error;
        EXPECT_EQ(clip->SampleRate(), 8000) << c.what;
        ASSERT_EQ(clip->FrameCount(), 2u) << c.what;
        EXPECT_FLOAT_EQ(clip->Sample(0, 0), 0.5f) << c.what;
        EXPECT_FLOAT_EQ(clip->Sample(1, 0), -1.0f) << c.what;
    }
}

TEST(AudioClipWav, KeepsChannelsInterleavedAndSkipsOtherChunks) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "LIST", Bytes({1, 2, 3}));  // odd size: padded, must not shift the rest
    PutChunk(chunks, "fmt ", FormatChunk(1, 2, 44100, 16));
    // Four values in two channels make two frames, (0.5, -0.5) and (0.25, -0.25). Sample takes the
    // frame first and the channel second.
    PutChunk(chunks, "data", Raw<int16_t>({16384, -16384, 8192, -8192}));
    std::string error;
    const auto clip = AudioClip::Decode(Riff(chunks), "stereo", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->FrameCount(), 2u);
    EXPECT_FLOAT_EQ(clip->Sample(0, 1), -0.5f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.25f);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0 / 44100);
}

TEST(AudioClipWav, UnusableFilesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> fmtPastEnd;
    // Declares 4000 bytes but holds 16. For a format chunk this is an error, unlike a data chunk
    // that is cut short.
    PutChunk(fmtPastEnd, "fmt ", FormatChunk(1, 1, 8000, 16), 4000);
    std::vector<uint8_t> dataOnly;
    PutChunk(dataOnly, "data", Bytes({0, 0}));
    std::vector<uint8_t> fmtOnly;
    PutChunk(fmtOnly, "fmt ", FormatChunk(1, 1, 8000, 16));
    std::vector<uint8_t> shortFmt;
    PutChunk(shortFmt, "fmt ", Bytes({1, 0, 1, 0}));
    const Case cases[] = {
        {"empty", {}, "neither a WAV"},
        {"text", Bytes({'h', 'e', 'l', 'l', 'o'}), "neither a WAV"},
        {"RIFF but not WAVE", Bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}),
         "not a RIFF/WAVE"},
        {"chunk past the end", Riff(fmtPastEnd), "runs past the end"},
        {"no fmt", Riff(dataOnly), "no fmt chunk"},
        {"no data", Riff(fmtOnly), "no data chunk"},
        {"short fmt", Riff(shortFmt), "needs 16"},
        {"ADPCM", Wav(FormatChunk(2, 1, 8000, 4), Bytes({0})), "unsupported sample format 2"},
        {"12-bit", Wav(FormatChunk(1, 1, 8000, 12), Bytes({0, 0})), "12 bits"},
        {"no channels", Wav(FormatChunk(1, 0, 8000, 16), Bytes({0, 0})), "channel count 0"},
        {"too many channels", Wav(FormatChunk(1, 9, 8000, 16), Bytes({0, 0})), "channel count 9"},
        {"rate 0", Wav(FormatChunk(1, 1, 0, 16), Bytes({0, 0})), "sample rate 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::Decode(c.bytes, c.what, error)) << c.what;
        // The reason is matched as a part of the message, so the wording around it may change but
        // these fragments may not.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AudioClipWav, TruncatedDataPlaysWhatIsThereAndWarns) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FormatChunk(1, 1, 8000, 16));
    // The chunk claims 4000 bytes, but 7 follow once the stray byte is added. At two bytes a frame
    // that leaves three whole frames.
    PutChunk(chunks, "data", Raw<int16_t>({1000, 2000, 3000}), 4000);
    chunks.push_back(7);  // half a sample: dropped
    engine::Log::Capture log;
    std::string error;
    const auto clip = AudioClip::Decode(Riff(chunks), "cut.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->FrameCount(), 3u);
    EXPECT_TRUE(LogHas(log, "cut.wav"));
    EXPECT_TRUE(LogHas(log, "past the end"));
}

TEST(AudioClipWav, NonFiniteFloatSamplesBecomeSilence) {
    std::string error;
    const auto clip = AudioClip::Decode(
        Wav(FormatChunk(3, 1, 8000, 32), Raw<float>({NAN, INFINITY, -3.0f})), "nan", error);
    ASSERT_TRUE(clip) << error;
    // NaN has no usable value and becomes 0, while infinity and -3 are clamped to the ends of the
    // range, 1 and -1.
    EXPECT_EQ(clip->Sample(0, 0), 0.0f);
    EXPECT_EQ(clip->Sample(1, 0), 1.0f);
    EXPECT_EQ(clip->Sample(2, 0), -1.0f);
}

TEST(AudioClipOgg, DecodesAVorbisTone) {
    const auto clip = AudioClip::LoadFile(Fixture("tone441.ogg"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->Length(), 0.25, 0.01);
    // A 441 Hz sine at half scale: about 110 upward zero crossings and an RMS of 0.35.
    int crossings = 0;
    double sumSquares = 0;
    // Starts at 1 because each step looks at the sample before it. A crossing needs a negative
    // sample followed by one at or above zero, so a sample of exactly zero isn't counted twice.
    for (size_t i = 1; i < clip->FrameCount(); ++i) {
        if (clip->Sample(i - 1, 0) < 0 && clip->Sample(i, 0) >= 0) ++crossings;
        sumSquares += double(clip->Sample(i, 0)) * clip->Sample(i, 0);
    }
    // 441 Hz for 0.25 seconds is 110.25 periods, and a sine of amplitude 0.5 has an RMS of 0.5 /
    // sqrt(2) = 0.3535. The tolerances leave room for lossy coding.
    EXPECT_NEAR(crossings, 110, 3);
    EXPECT_NEAR(std::sqrt(sumSquares / clip->FrameCount()), 0.3535, 0.03);
}

TEST(AudioClipOgg, DamagedStreamsFailCleanly) {
    std::ifstream file(Fixture("tone441.ogg"), std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(file)), {});
    // A file that can't be opened reads as empty, and the 30 byte cut below needs a longer buffer.
    // Stopping here prevents an iterator past the end.
    ASSERT_GT(good.size(), 200u);

    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 30);
    std::vector<uint8_t> scrambled = good;
    // The first 60 bytes stay intact, so the stream still starts like an Ogg file and the damage
    // lies further in. XOR with a nonzero value changes every byte it touches.
    for (size_t i = 60; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
    // Begins with the Ogg signature, so the bytes after it are what has to be rejected.
    std::vector<uint8_t> garbage = {'O', 'g', 'g', 'S'};
    for (int i = 0; i < 500; ++i) garbage.push_back(uint8_t(i * 37));

    for (const auto* bytes : {&headerOnly, &scrambled, &garbage}) {
        std::string error;
        const auto clip = AudioClip::Decode(*bytes, "bad.ogg", error);
        // Either refused with a reason or decoded to whatever survived; never a crash.
        if (!clip) {
            EXPECT_FALSE(error.empty());
        }
    }
    // These two must be refused outright. The scrambled stream is left out because it may still
    // decode in part.
    std::string error;
    EXPECT_FALSE(AudioClip::Decode(headerOnly, "bad.ogg", error));
    EXPECT_FALSE(AudioClip::Decode(garbage, "bad.ogg", error));
}

// A header that asks for an absurd allocation; an earlier decoder crashed on it.
TEST(AudioClipOgg, AbsurdHeaderSizesAreRefused) {
    engine::Log::Capture log;
    EXPECT_FALSE(AudioClip::LoadFile(Fixture("huge-comment.ogg")));
    EXPECT_TRUE(LogHas(log, "huge-comment.ogg"));
}

// A few kilobytes can describe gigabytes of samples: sounds are refused by what they would
// take decoded, with a warning naming the clip.
TEST(AudioClipFile, SoundsOverTheMemoryBudgetAreRefusedNamingTheClip) {
    const auto dir = std::filesystem::temp_directory_path() / "facility-audio-bombs";
    std::filesystem::create_directories(dir);
    // Twelve seconds of 8 channels at 192 kHz: 70 MiB decoded.
    bombs::WriteBytes((dir / "bomb.ogg").string(), bombs::SilentOgg(8, 192000, 12));
    bombs::WriteBytes((dir / "fine.ogg").string(), bombs::SilentOgg(2, 48000, 1));
    // 8-bit samples take four times the room as floats.
    const std::vector<uint8_t> wav =
        Wav(FormatChunk(1, 1, 48000, 8), std::vector<uint8_t>(17u << 20, 0x80));
    bombs::WriteBytes((dir / "bomb.wav").string(), wav);

    engine::Log::Capture log;
    // The second argument is the name that warnings use in place of the path on disk. The sound
    // within the budget must load without a warning, or the count of two below fails.
    EXPECT_TRUE(AudioClip::LoadFile(dir / "fine.ogg", "sounds/fine.ogg"));
    EXPECT_FALSE(AudioClip::LoadFile(dir / "bomb.ogg", "sounds/bomb.ogg"));
    EXPECT_FALSE(AudioClip::LoadFile(dir / "bomb.wav", "sounds/bomb.wav"));
    const auto warnings = log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("sounds/bomb.ogg: decoded it would take 70 MiB, over the budget "
                               "of 64 MiB per clip"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("sounds/bomb.wav: decoded it would take 68 MiB"), std::string::npos)
        << warnings[1];
}

TEST(AudioClipFile, MissingOrUnreadableFilesWarnWithTheirNameAndGiveNothing) {
    engine::Log::Capture log;
    EXPECT_FALSE(AudioClip::LoadFile("/nonexistent/sounds/door.wav"));
    const auto dir = std::filesystem::temp_directory_path() / "facility-audio-test";
    std::filesystem::create_directories(dir);
    const auto junk = dir / "junk.ogg";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadFile opens the file.
    std::ofstream(junk) << "not a sound";
    EXPECT_FALSE(AudioClip::LoadFile(junk));
    EXPECT_FALSE(AudioClip::LoadFile(dir));  // a folder, not a file

    const auto warnings = log.Texts(engine::LogLevel::Warning);
    // One warning for each failed load, in call order. The count is asserted because the lines
    // below index into the list.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("/nonexistent/sounds/door.wav"), std::string::npos);
    EXPECT_NE(warnings[1].find("junk.ogg"), std::string::npos);
    EXPECT_NE(warnings[1].find("neither a WAV nor an Ogg"), std::string::npos);
    std::filesystem::remove_all(dir);
}
