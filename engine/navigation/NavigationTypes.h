#pragma once

namespace engine {

// Makes navigation agents known to content; called once at start-up, in layer order.
void RegisterNavigationTypes();

}  // namespace engine
