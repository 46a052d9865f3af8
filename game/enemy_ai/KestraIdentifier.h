#pragma once

#include "engine/Component.h"

namespace Tarvel::Kestra::Enemy {

// Marks an agent's object; nothing looks it up.
class KestraIdentifier : public engine::Component {
    FACILITY_COMPONENT(KestraIdentifier, engine::Component)
};

}  // namespace Tarvel::Kestra::Enemy
