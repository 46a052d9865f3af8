#pragma once

#include <string>

#include "engine/Component.h"

// A label on a panel shown later (a message window, a menu): looks its text up again every
// time it is enabled.
class LocalizationUITextDelay : public engine::Component {
    FACILITY_COMPONENT(LocalizationUITextDelay, engine::Component)

public:
    std::string key;

private:
    void OnEnable() override;
};
