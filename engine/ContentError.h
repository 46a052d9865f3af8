#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A scene, template or asset file that cannot be used as it is. The message names the file,
// the object path and the field, as far as they are known.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
