#pragma once

namespace engine {

// Under AddressSanitizer, keeps the GL driver libraries loaded now (Mesa's DRI drivers, with
// what they link) loaded until the process ends. Closing the context unloads them, and what
// they allocated for themselves would then be reported as leaks of unknown origin that no
// suppression can name; loaded, it stays reachable from their own globals. Nothing in other
// builds.
void PinGraphicsDrivers();

}  // namespace engine
