/*
 * Lists the sprite and aspect settings as named fields and has a RectTransform required beside the
 * image.
 */
#include "engine/ui/Image.h"

#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Reflect(Reflector<Image>& r) {
    r.Field("sprite", &Image::sprite)
        .Field("preserveAspect", &Image::preserveAspect)
        .Requires<RectTransform>();
}

FACILITY_REGISTER(Image)

}  // namespace engine
