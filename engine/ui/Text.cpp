/*
 * Gives the alignments their names and lists the label's own settings as fields; no layout or
 * drawing is done here.
 */
#include "engine/ui/Text.h"

#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

// Names are paired with values one by one, so a value added to TextAnchor needs an entry here too.
FACILITY_ENUM_NAMES(engine::TextAnchor, {"UpperLeft", engine::TextAnchor::UpperLeft},
                    {"UpperCenter", engine::TextAnchor::UpperCenter},
                    {"UpperRight", engine::TextAnchor::UpperRight},
                    {"MiddleLeft", engine::TextAnchor::MiddleLeft},
                    {"MiddleCenter", engine::TextAnchor::MiddleCenter},
                    {"MiddleRight", engine::TextAnchor::MiddleRight},
                    {"LowerLeft", engine::TextAnchor::LowerLeft},
                    {"LowerCenter", engine::TextAnchor::LowerCenter},
                    {"LowerRight", engine::TextAnchor::LowerRight})

namespace engine {

// The colour and raycastTarget are missing here because Graphic lists them in its own Reflect.
void Text::Reflect(Reflector<Text>& r) {
    r.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Requires<RectTransform>();
}

FACILITY_REGISTER(Text)

}  // namespace engine
