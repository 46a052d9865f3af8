#pragma once

#include <stdexcept>
#include <string>

// The game's one error of its own: something the content asks for that the game does not
// provide (an icon for a kind that has none).
class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message) : std::logic_error(message) {}
};
