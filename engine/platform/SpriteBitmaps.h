#pragma once

#include <memory>
#include <unordered_map>

#include "engine/platform/Bitmap.h"

namespace engine {

class Sprite;

// Bitmaps of the content's sprites for drawing, made once per sprite and dropped when the
// sprite is gone.
class SpriteBitmaps {
public:
    // Nullptr for no sprite.
    std::shared_ptr<const Bitmap> For(const std::shared_ptr<Sprite>& sprite);
    // Forgets the bitmaps of sprites that no longer exist.
    void Collect();

private:
    struct Entry {
        std::weak_ptr<Sprite> sprite;
        std::shared_ptr<const Bitmap> bitmap;
    };
    std::unordered_map<const Sprite*, Entry> entries;
};

}  // namespace engine
