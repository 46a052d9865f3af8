#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/game/persistence/SaveTestSupport.h"

namespace savetest {

// How the .NET serializer's safe reading (the peer) judges a variant.
enum class PeerVerdict {
    Same,     // as the game's reader does
    Accepts,  // it builds the record, which the game could not load
    Crashes,  // it stores an object of the wrong type in a field and then fails
};

// One change to a well-formed save, and what a reader must make of it.
struct Variant {
    std::string name;
    std::function<Bytes(const Bytes&)> change;
    bool accepted;
    std::string error;  // a part of the refusal message
    PeerVerdict peer = PeerVerdict::Same;
};

// Variants of the MidGame() file: hostile and malformed ones, and unusual but valid ones.
std::vector<Variant> Variants();

}  // namespace savetest
