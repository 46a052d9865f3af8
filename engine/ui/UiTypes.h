#pragma once

namespace engine {

// Makes the widgets and their layout known to content; called once at start-up, in layer order.
void RegisterUiTypes();

}  // namespace engine
