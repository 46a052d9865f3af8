#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Every picture the game decodes (sprites, textures, test images) goes through here. The header
// is read first and a picture over the budget is refused before a single pixel is allocated: a
// small compressed file can describe a picture of gigabytes.
namespace picture {

// 4096 x 4096 RGBA8 is 64 MiB decoded, far beyond any picture the game ships.
inline constexpr int64_t kMaxPixels = int64_t{4096} * 4096;
// The widest texture a phone's GPU is sure to take.
inline constexpr int kMaxSide = 8192;
// Encoded files larger than this are not read at all.
inline constexpr size_t kMaxFileBytes = size_t{64} << 20;

struct Size {
    int width = 0;
    int height = 0;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // RGBA8, rows from the top
};

// The picture's size from its header alone; nullopt and `error` when the bytes are no picture.
std::optional<Size> ReadSize(std::span<const uint8_t> bytes, std::string& error);
// Why a picture of this size is refused, or empty when it is within the budget.
std::string OverBudget(Size size);
// Decodes PNG/JPEG/BMP/TGA bytes within the budget; nullopt and `error` (the reason) otherwise.
std::optional<Decoded> Decode(std::span<const uint8_t> bytes, std::string& error);
// The encoded bytes of a picture file, at most kMaxFileBytes; nullopt and `error` otherwise.
std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& file, std::string& error);
// ReadFile then Decode; `error` names the file.
std::optional<Decoded> DecodeFile(const std::filesystem::path& file, std::string& error);
// The size of a picture file from its header (for content checks); `error` names the file.
std::optional<Size> ReadFileSize(const std::filesystem::path& file, std::string& error);

}  // namespace picture
}  // namespace engine
