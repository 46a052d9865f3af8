#include "engine/ui/VerticalLayoutGroup.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiPadding::Reflect(Reflector<UiPadding>& r) {
    r.Field("left", &UiPadding::left)
        .Field("right", &UiPadding::right)
        .Field("top", &UiPadding::top)
        .Field("bottom", &UiPadding::bottom);
}

void VerticalLayoutGroup::Reflect(Reflector<VerticalLayoutGroup>& r) {
    r.Field("padding", &VerticalLayoutGroup::padding)
        .Field("spacing", &VerticalLayoutGroup::spacing)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
        .Method("Rebuild", &VerticalLayoutGroup::Rebuild)
        .Requires<RectTransform>();
}

void VerticalLayoutGroup::OnEnable() {
    Rebuild();
}

void VerticalLayoutGroup::LateUpdate() {
    Rebuild();
}

void VerticalLayoutGroup::Rebuild() {
    const RectTransform* own = GetComponent<RectTransform>();
    if (!own) return;
    // Children are placed inside the rectangle LocalRect gives, in the same units.
    const UiRect area = own->LocalRect();

    std::vector<RectTransform*> rows;
    std::vector<glm::vec2> sizes;
    for (Transform* child : transform().Children()) {
        if (!child->gameObject().activeSelf()) continue;
        RectTransform* rect = child->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        rows.push_back(rect);
        sizes.push_back(rect->LocalRect().size());
    }
    const std::vector<UiRect> placed =
        StackVertically(area, padding, spacing, sizes, childControlWidth);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->SetPlacement(TopLeftPlacement(area, placed[i], rows[i]->pivot));
}

FACILITY_REGISTER(VerticalLayoutGroup)

}  // namespace engine
