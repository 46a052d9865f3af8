#include "game/facility/GeneratorSlots.h"

namespace {

// The published generator: the pointer is valid while its component lives.
engine::Ref<const engine::Component> publishedOwner;
const GeneratorSlots* published = nullptr;

}  // namespace

const GeneratorSlots* GeneratorSlots::OfScene() {
    return publishedOwner ? published : nullptr;
}

void GeneratorSlots::Publish(const engine::Component& owner, const GeneratorSlots& slots) {
    publishedOwner = &owner;
    published = &slots;
}
