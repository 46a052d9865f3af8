/*
 * Turns encoded picture bytes or files into RGBA8 pixels through stb_image, with the cheap checks
 * before the costly steps. For a file, FromFile runs ReadFile, which checks the length before it
 * allocates, and passes the bytes to Decode or ReadSize. Decode itself starts with ReadSize and
 * OverBudget, so the decoder runs only once the header's size is within the budget. Failures
 * return nullopt and set `error`; the file's name is added in FromFile alone.
 */
#include "engine/Picture.h"

#include <climits>
#include <fstream>

#include <stb/stb_image.h>

namespace engine::picture {

namespace {

// stb_image may have no reason to give, and a std::string must not be built from null, so the
// fallback stands in.
std::string FailureReason(const char* fallback) {
    const char* reason = stbi_failure_reason();
    return reason ? reason : fallback;
}

}  // namespace

std::optional<Size> ReadSize(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return std::nullopt;
    }
    // stb_image takes the length as an int, so a larger size would not survive the casts here and
    // in Decode.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels)) {
        error = FailureReason("not a picture");
        return std::nullopt;
    }
    return Size{width, height};
}

std::string OverBudget(Size size) {
    const std::string dimensions = std::to_string(size.width) + " x " + std::to_string(size.height);
    // Sides of zero or less need a test of their own, as they would pass the upper limits below.
    if (size.width <= 0 || size.height <= 0) return "a picture of " + dimensions + " pixels";
    // Both limits are inclusive: 8192 x 2048 is exactly 16777216 pixels and passes, 8192 x 2049 is
    // refused for its area and 8193 x 1 for its width.
    if (size.width > kMaxSide || size.height > kMaxSide ||
        int64_t{size.width} * size.height > kMaxPixels)
        return "a picture of " + dimensions + " pixels is over the budget of " +
               std::to_string(kMaxPixels) + " pixels and " + std::to_string(kMaxSide) + " per side";
    return "";
}

std::optional<Decoded> Decode(std::span<const uint8_t> bytes, std::string& error) {
    const std::optional<Size> size = ReadSize(bytes, error);
    if (!size) return std::nullopt;
    if (std::string refused = OverBudget(*size); !refused.empty()) {
        error = std::move(refused);
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
    // and is not used.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
    if (!data) {
        error = FailureReason("cannot decode");
        return std::nullopt;
    }
    // The header said one size; the decoder must agree before its buffer is trusted.
    if (width != size->width || height != size->height) {
        stbi_image_free(data);
        error = "the picture's size changed while decoding";
        return std::nullopt;
    }
    Decoded picture{width, height, {}};
    // Four bytes a pixel, so 2 x 3 pixels copy 24 bytes; the copy lets stb's buffer be freed here.
    picture.rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return picture;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file,
                                             std::string& error) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(file, status)) {
        error = "file not found";
        return std::nullopt;
    }
    const uintmax_t length = std::filesystem::file_size(file, status);
    if (status) {
        error = "cannot be read (" + status.message() + ")";
        return std::nullopt;
    }
    if (length > kMaxFileBytes) {
        error = "a file of " + std::to_string(length) + " bytes is over the budget of " +
                std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file gets through, since reading 0 bytes succeeds; ReadSize then refuses it as
    // "empty file".
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

namespace {

// Reads the file and hands its bytes to `use`; `error` names the file.
template <typename Result, typename Use>
std::optional<Result> FromFile(const std::filesystem::path& file, std::string& error, Use use) {
    std::string reason;
    std::optional<Result> result;
    if (const auto bytes = ReadFile(file, reason)) result = use(*bytes, reason);
    if (!result) error = file.string() + ": " + reason;
    return result;
}

}  // namespace

std::optional<Decoded> DecodeFile(const std::filesystem::path& file, std::string& error) {
    return FromFile<Decoded>(file, error, Decode);
}

std::optional<Size> ReadFileSize(const std::filesystem::path& file, std::string& error) {
    return FromFile<Size>(file, error, ReadSize);
}

}  // namespace engine::picture
