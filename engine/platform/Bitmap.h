#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 picture, rows from the top. Drawing keys its GPU copy on the shared pointer that
// holds it, so share one Bitmap rather than copying it per frame.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Bitmap() = default;
    Bitmap(int width, int height, std::vector<uint8_t> rgba);
    // A width x height picture of one colour.
    static Bitmap Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    // What stands in for a picture that could not be read: plain magenta.
    static Bitmap Placeholder();

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* Pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

// Decodes a PNG/JPEG/BMP/TGA file within the picture budget (engine/Picture.h); nullopt and
// `error` (naming the file) when it cannot.
std::optional<Bitmap> LoadBitmapFile(const std::filesystem::path& file, std::string& error);
// Decodes encoded bytes; nullopt and `error` when they are not a picture.
std::optional<Bitmap> DecodeBitmap(const std::vector<uint8_t>& bytes, std::string& error);
// The picture, or the magenta placeholder and one warning naming the file.
Bitmap LoadBitmapOrPlaceholder(const std::filesystem::path& file);

// Writes a PNG; false and `error` (naming the file) when it cannot.
bool WritePng(const std::filesystem::path& file, const Bitmap& image, std::string& error);

}  // namespace engine
