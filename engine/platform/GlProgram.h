#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// A linked GLSL program with its uniform locations looked up once each. Needs a current GL
// context for its whole life.
class GlProgram {
public:
    // Compiles the sources after the context API's prologue (version, precision) and links; on
    // failure the program is invalid and `error` names the stage.
    GlProgram(const std::string& name, const std::string& vertexSource,
              const std::string& fragmentSource, std::string& error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return id != 0; }
    void Use() const;

    void Set(const char* uniform, int value);
    void Set(const char* uniform, float value);
    void Set(const char* uniform, const glm::vec2& value);
    void Set(const char* uniform, const glm::vec3& value);
    void Set(const char* uniform, const glm::vec4& value);
    void Set(const char* uniform, const glm::mat3& value);
    void Set(const char* uniform, const glm::mat4& value);
    void Set(const char* uniform, const glm::vec2* values, int count);
    void Set(const char* uniform, const glm::vec3* values, int count);
    void Set(const char* uniform, const glm::mat3* values, int count);
    void Set(const char* uniform, const float* values, int count);

private:
    int Location(const char* uniform);

    // Looked up by the caller's text as it stands: a draw sets many uniforms and must not
    // build a string for each.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    unsigned id = 0;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> locations;
};

}  // namespace engine
