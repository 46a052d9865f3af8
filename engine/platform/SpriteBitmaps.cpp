#include "engine/platform/SpriteBitmaps.h"

#include "engine/Assets.h"

namespace engine {

std::shared_ptr<const Bitmap> SpriteBitmaps::For(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite) return nullptr;
    auto [it, added] = entries.try_emplace(sprite.get());
    Entry& entry = it->second;
    if (added || entry.sprite.expired()) {
        entry.sprite = sprite;
        // The sprite decodes itself, falling back to its placeholder with a warning.
        entry.bitmap =
            std::make_shared<const Bitmap>(sprite->width(), sprite->height(), sprite->Pixels());
    }
    return entry.bitmap;
}

void SpriteBitmaps::Collect() {
    std::erase_if(entries, [](const auto& item) { return item.second.sprite.expired(); });
}

}  // namespace engine
