/*
 * Makes pictures by filling or decoding and writes them out as PNG. Both decoders hand the work to
 * the picture functions and move the pixels into a Bitmap, so the buffer is not copied. Failures
 * come back as an empty result or false plus a message; only the placeholder loader logs instead.
 */
#include "engine/platform/Bitmap.h"

#include "engine/Log.h"
#include "engine/Picture.h"

// Debian's libstb carries the implementations.
#include <stb/stb_image_write.h>

namespace engine {

Bitmap::Bitmap(int width, int height, std::vector<uint8_t> rgba)
    : width(width), height(height), rgba(std::move(rgba)) {}

Bitmap Bitmap::Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Widening the first factor makes the whole product size_t, so large sizes do not overflow
    // int. A 3 x 2 picture takes 24 bytes.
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
    // A name before :: is looked up only among namespaces and types, so the local variable does
    // not hide the namespace.
    auto picture = picture::Decode(bytes, error);
    if (!picture) return std::nullopt;
    return Bitmap(picture->width, picture->height, std::move(picture->rgba));
}

std::optional<Bitmap> LoadBitmapFile(const std::filesystem::path& file, std::string& error) {
    auto picture = picture::DecodeFile(file, error);
    if (!picture) return std::nullopt;
    return Bitmap(picture->width, picture->height, std::move(picture->rgba));
}

Bitmap LoadBitmapOrPlaceholder(const std::filesystem::path& file) {
    std::string error;
    if (auto image = LoadBitmapFile(file, error)) return std::move(*image);
    Log::Warning("picture " + error + "; drawing a magenta placeholder");
    return Bitmap::Placeholder();
}

bool WritePng(const std::filesystem::path& file, const Bitmap& image, std::string& error) {
    // The PNG writer gets a bare pointer and trusts the dimensions, so a buffer of another length
    // must be stopped here.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = file.string() + ": no picture to write";
        return false;
    }
    // The last argument is the distance between rows in bytes; a result of 0 means failure.
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        error = file.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace engine
