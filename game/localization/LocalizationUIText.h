#pragma once

#include <string>

#include "engine/Component.h"

// A fixed label that takes its text from the language tables once, at start.
class LocalizationUIText : public engine::Component {
    FACILITY_COMPONENT(LocalizationUIText, engine::Component)

public:
    std::string key;

    // Sets the label on this object to the current language's text of `key` ("Undefined" when
    // there is none); may be called again, for instance from a UI event.
    void GetText();

private:
    void Start() override;
};
