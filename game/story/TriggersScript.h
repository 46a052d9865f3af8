#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
class Collider;
}

// A volume of the scary moments. Tagged "monster_1_trigger" or "monster_2_trigger", the
// player walking in sets that figure running and plays its sting; any such volume that a
// running figure (tagged "Monster_1" or "Monster_2") reaches removes the figure. Every effect
// also removes the volume, so each fires once.
class TriggersScript : public engine::Component {
    FACILITY_COMPONENT(TriggersScript, engine::Component)

public:
    engine::Ref<engine::GameObject> monster1;  // animator bool "isRun"
    engine::Ref<engine::GameObject> monster2;  // animator bool "isRun"
    engine::Ref<engine::GameObject> monster3;  // shown when the second figure arrives

    // Logs the entering collider's tag, then applies the four rules in their order.
    void OnTriggerEnter(engine::Collider& other) override;
    // Removes this volume; for bindings in the scene.
    void Destroy();

private:
    // Sets the figure's "isRun" and plays `sting`; false (logged) when it cannot run.
    bool StartRunning(const engine::Ref<engine::GameObject>& figure, const char* field,
                      const char* sting);
    // Removes the figure (logged when the reference is missing) and this volume.
    void RemoveWith(const engine::Ref<engine::GameObject>& figure, const char* field);
    void Missing(const char* field) const;
};
