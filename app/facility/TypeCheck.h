#pragma once

#include <filesystem>
#include <string>
#include <vector>

// At start-up, before any scene loads: every component type that the given scenes or the
// template files name must be registered. One line per type that is
// not, naming the file; a library left out of the program shows here, not half-way through a game.
std::vector<std::string> UnregisteredContentTypes(const std::filesystem::path& content,
                                                  const std::vector<std::string>& scenes);
