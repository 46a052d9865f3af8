#pragma once

#include <initializer_list>

namespace engine {

// Points the bound vertex array's attributes 0, 1, … at interleaved floats of the bound array
// buffer: `counts[i]` floats for attribute i, one vertex after another.
void SetInterleavedFloatAttributes(std::initializer_list<int> counts);

}  // namespace engine
