/*
 * Builds media fixtures in memory for tests: black PNGs that are tiny next to the pixels they
 * unpack to, and Ogg Vorbis streams of silence or of samples from a callback. The PNG side is
 * written by hand, with a bit writer feeding a zlib stream that is then wrapped in checksummed
 * chunks. The Ogg side drives libvorbisenc and collects the finished pages. Both return plain byte
 * vectors, which WriteBytes can put on disk.
 */
#include "tests/support/Bombs.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace bombs {

namespace {

// The CRC-32 that PNG uses, a byte at a time through a table built on the first call. The value is
// inverted on entry and on return, so passing an earlier result as crc continues it over further
// data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Deflate's bits go in from the least significant end; Huffman codes from their top bit.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out(out) {}
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    // For example, the literal code 0x30 goes out as 0,0,1,1,0,0,0,0. Since the first bit lands in
    // bit 0, a byte-aligned writer would store 0x0C.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    // Pads a partly filled byte with zero bits and does nothing when no bits are waiting. Bit also
    // calls it after each eighth bit.
    void Flush() {
        if (used) out.push_back(current);
        current = 0;
        used = 0;
    }

private:
    void Bit(uint32_t bit) {
        current |= static_cast<uint8_t>(bit << used);
        if (++used == 8) Flush();
    }
    std::vector<uint8_t>& out;
    uint8_t current = 0;
    int used = 0;
};

// A zlib stream of `size` zero bytes: one literal zero, then copies of 258 bytes at distance 1,
// in one block of the fixed codes.
std::vector<uint8_t> ZlibZeros(uint64_t size) {
    // The zlib header: deflate with a 32 KiB window. Read as one number it is 30721 = 31 * 991,
    // and zlib requires a multiple of 31.
    std::vector<uint8_t> out = {0x78, 0x01};
    BitWriter bits(out);
    bits.Bits(1, 1);  // last block
    bits.Bits(1, 2);  // fixed codes
    uint64_t left = size;
    // The copies reach back one byte, so a real zero has to come first. For size 1000 that is 1
    // literal, 3 copies (774 bytes) and 225 literals for the rest.
    if (left > 0) {
        bits.Code(0x30, 8);  // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        bits.Code(0xC5, 8);  // length 258
        bits.Code(0, 5);     // distance 1
    }
    for (; left > 0; --left) bits.Code(0x30, 8);
    bits.Code(0, 7);  // end of block
    // The checksum has to start on a byte boundary, so the last partial byte goes out first.
    bits.Flush();
    // Adler-32 without a loop: over zero bytes the low sum stays at 1, and the high sum grows by
    // that 1 for each byte, giving size modulo 65521.
    const uint32_t adler = static_cast<uint32_t>((size % 65521) << 16 | 1);
    PutBigEndian(out, adler);
    return out;
}

// The length counts the data alone, while the CRC covers the kind and the data but not the length.
// kind must have four characters.
void Chunk(std::vector<uint8_t>& png, const char* kind, const std::vector<uint8_t>& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBigEndian(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

// Each 13 bits of the stream stand for 258 bytes, so 10000 x 10000 pixels take about 630 kB. The
// raw size is computed in 64 bits, because 70000 x 70000 would already overflow 32.
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    Chunk(png, "IHDR", header);
    // Each row is its filter byte (0, none) and one zero byte per pixel.
    Chunk(png, "IDAT", ZlibZeros(uint64_t{height} * (uint64_t{width} + 1)));
    Chunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> SilentOgg(int channels, long rate, double seconds) {
    return EncodedOgg(channels, rate, seconds, {});
}

// sample receives the frame index from the start of the stream and the channel. It is called for a
// whole block of one channel before the next channel, so it must not rely on being called in time
// order. An empty function gives silence.
std::vector<uint8_t> EncodedOgg(int channels, long rate, double seconds,
                                const std::function<float(long, int)>& sample) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, -0.1f) != 0)
        throw std::runtime_error("vorbisenc refuses this shape");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_page page;
    const auto put = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // A decoder needs these three packets first and in this order. Flushing them afterwards makes
    // the audio begin on a page of its own.
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page)) put();

    const long total = static_cast<long>(seconds * static_cast<double>(rate));
    // Half a second at 44100 Hz is 22050 frames: five blocks of 4096, one of 1570, then a round
    // with n = 0.
    for (long done = 0;;) {
        const long n = std::min(4096L, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (int c = 0; c < channels; ++c) {
                if (!sample) {
                    std::memset(buffer[c], 0, sizeof(float) * n);
                    continue;
                }
                for (long i = 0; i < n; ++i) buffer[c][i] = sample(done + i, c);
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the stream
        done += n;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) put();
            }
        }
        // Leaves only after the drain above, since the write of 0 is what lets the encoder release
        // its last blocks.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&stream, &page)) put();
    // Cleared in reverse order of setup: the block and the encoder state refer to info, so info
    // goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a path that could not be opened, because the stream keeps its failed state
    // through the write.
    if (!out) throw std::runtime_error("cannot write the fixture " + path);
}

}  // namespace bombs
