#pragma once

#include <string>
#include <string_view>

namespace engine {

// The code points of UTF-8 text. A malformed or overlong sequence, a surrogate or a value
// past U+10FFFF becomes one U+FFFD, and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
