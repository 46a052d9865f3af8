#include "game/persistence/SaveLevel.h"

namespace {

// A function-local static: levels install themselves from static initialisers of other
// libraries, which may run before this library's own.
SaveLevel*& Installed() {
    static SaveLevel* level = nullptr;
    return level;
}

}  // namespace

SaveLevel* SaveLevel::Current() {
    return Installed();
}

SaveLevel* SaveLevel::Install(SaveLevel* level) {
    SaveLevel* previous = Installed();
    Installed() = level;
    return previous;
}
