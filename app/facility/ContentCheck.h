#pragma once

#include <string>
#include <vector>

namespace engine {
class Runtime;
}

// `facility --check-content`: loads every scene of the build list and checks what the game
// relies on but cannot check for itself while it runs. Returns one line per problem.
std::vector<std::string> CheckContent(engine::Runtime& runtime);
