/*
 * Builds a GL program from two shader texts and sets its uniforms by name. The constructor
 * compiles the vertex stage, then the fragment stage, then links, and stops at the first failure
 * with the GL log in the error text. The Set overloads find their uniform through one cache of
 * locations, so GL is asked for a name only the first time. Those calls write to whichever program
 * is in use, so Use must come before them.
 */
#include "engine/platform/GlProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/platform/Shaders.h"

namespace engine {

namespace {

// Returns the shader name, or 0 with the GL log in `log`; the failed shader is already deleted
// then, so the caller has only its other objects to clean up.
GLuint Compile(GLenum stage, const std::string& body, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants the version directive ahead of all other code, so the prologue goes in front of
    // the body.
    const std::string full = shaders::Prologue() + body;
    const char* source = full.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // A log length of 0 still gets one zeroed char, so the text reads as an empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    log = text.data();
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GlProgram::GlProgram(const std::string& name, const std::string& vertexSource,
                     const std::string& fragmentSource, std::string& error) {
    std::string log;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex) {
        error = "shader " + name + " (vertex): " + log;
        return;
    }
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) {
        glDeleteShader(vertex);
        error = "shader " + name + " (fragment): " + log;
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // While attached, the shaders are only marked for deletion; GL frees them together with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<size_t>(std::max(length, 1)));
        glGetProgramInfoLog(program, length, nullptr, text.data());
        error = "shader " + name + " (link): " + text.data();
        glDeleteProgram(program);
        return;
    }
    // Set only after a good link, so after an early return valid() is false and the destructor has
    // nothing to delete.
    id = program;
}

GlProgram::~GlProgram() {
    if (id) glDeleteProgram(id);
}

void GlProgram::Use() const {
    glUseProgram(id);
}

int GlProgram::Location(const char* uniform) {
    auto it = locations.find(std::string_view(uniform));
    if (it != locations.end()) return it->second;
    // A name the linked program does not use gives -1, which is cached like the others; GL
    // silently ignores a uniform call at -1.
    const int location = glGetUniformLocation(id, uniform);
    locations.emplace(uniform, location);
    return location;
}

void GlProgram::Set(const char* uniform, int value) {
    glUniform1i(Location(uniform), value);
}
void GlProgram::Set(const char* uniform, float value) {
    glUniform1f(Location(uniform), value);
}
void GlProgram::Set(const char* uniform, const glm::vec2& value) {
    glUniform2fv(Location(uniform), 1, glm::value_ptr(value));
}
void GlProgram::Set(const char* uniform, const glm::vec3& value) {
    glUniform3fv(Location(uniform), 1, glm::value_ptr(value));
}
void GlProgram::Set(const char* uniform, const glm::vec4& value) {
    glUniform4fv(Location(uniform), 1, glm::value_ptr(value));
}
void GlProgram::Set(const char* uniform, const glm::mat3& value) {
    // glm stores matrices column by column as GL expects, hence no transposing.
    glUniformMatrix3fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}
void GlProgram::Set(const char* uniform, const glm::mat4& value) {
    glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(value));
}
void GlProgram::Set(const char* uniform, const glm::vec2* values, int count) {
    // glm vectors lie back to back in an array, so the first one's address serves for all `count`
    // of them.
    glUniform2fv(Location(uniform), count, glm::value_ptr(values[0]));
}
void GlProgram::Set(const char* uniform, const glm::vec3* values, int count) {
    glUniform3fv(Location(uniform), count, glm::value_ptr(values[0]));
}
void GlProgram::Set(const char* uniform, const glm::mat3* values, int count) {
    glUniformMatrix3fv(Location(uniform), count, GL_FALSE, glm::value_ptr(values[0]));
}
void GlProgram::Set(const char* uniform, const float* values, int count) {
    glUniform1fv(Location(uniform), count, values);
}

}  // namespace engine
