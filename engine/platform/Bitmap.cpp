#include "engine/platform/Bitmap.h"

#include <fstream>
#include <iterator>

#include "engine/Log.h"

// Debian's libstb carries the implementations.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {

namespace {
// Larger pictures are refused rather than allocated: no sprite of the game comes near this.
constexpr int kMaxSide = 16384;
}  // namespace

Bitmap::Bitmap(int width, int height, std::vector<uint8_t> rgba)
    : width(width), height(height), rgba(std::move(rgba)) {}

Bitmap Bitmap::Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return Bitmap(width, height, std::move(pixels));
}

Bitmap Bitmap::Placeholder() {
    return Filled(8, 8, 255, 0, 255, 255);
}

std::optional<Bitmap> DecodeBitmap(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is too large";
        return std::nullopt;
    }
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return std::nullopt;
    }
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return Bitmap(w, h, std::move(pixels));
}

std::optional<Bitmap> LoadBitmapFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open";
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string reason;
    auto image = DecodeBitmap(bytes, reason);
    if (!image) error = file.string() + ": " + reason;
    return image;
}

Bitmap LoadBitmapOrPlaceholder(const std::filesystem::path& file) {
    std::string error;
    if (auto image = LoadBitmapFile(file, error)) return std::move(*image);
    Log::Warning("picture " + error + "; drawing a magenta placeholder");
    return Bitmap::Placeholder();
}

bool WritePng(const std::filesystem::path& file, const Bitmap& image, std::string& error) {
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = file.string() + ": no picture to write";
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = file.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace engine
