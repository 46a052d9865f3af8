/*
 * Describes tightly packed float vertices to GL, numbering the attributes in the order of the
 * given counts.
 */
#include "engine/platform/GlVertexLayout.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace engine {

void SetInterleavedFloatAttributes(std::initializer_list<int> counts) {
    int stride = 0;
    // Each pointer call needs the whole stride, so it is summed first: {3, 2} gives 20 bytes, with
    // attribute 1 at byte 12.
    for (int count : counts) stride += count;
    GLuint index = 0;
    uintptr_t offset = 0;
    for (int count : counts) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride * sizeof(float)),
                              reinterpret_cast<const void*>(offset));
        offset += static_cast<uintptr_t>(count) * sizeof(float);
        ++index;
    }
}

}  // namespace engine
