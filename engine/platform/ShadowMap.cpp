/*
 * Owns one square depth texture and its framebuffer and remembers which casters were last drawn
 * there. Ensure must run before BeginDrawing; Holds tells whether the old depth can be reused, and
 * a resize makes its next answer false.
 */
#include "engine/platform/ShadowMap.h"

#include <epoxy/gl.h>
#include <string>

#include "engine/Log.h"

namespace engine {

ShadowMap::~ShadowMap() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (depthTexture) glDeleteTextures(1, &depthTexture);
}

void ShadowMap::Ensure(int size, const char* name) {
    if (depthTexture && current == size) return;
    if (!depthTexture) glGenTextures(1, &depthTexture);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!framebuffer) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    // No colour is attached, and desktop GL 3.3 calls a framebuffer incomplete if a draw or read
    // buffer names a missing attachment.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error(std::string("the ") + name + " framebuffer (" + std::to_string(size) +
                   "²) is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    current = size;
    // The new storage has undefined texels, so the remembered casters no longer count.
    drawn = false;
}

// A miss records the new state at once, so the caller must then draw. Casters compare in order:
// the same ones reordered miss.
bool ShadowMap::Holds(const glm::mat4& viewProjection, const std::vector<CasterKey>& casters) {
    if (drawn && viewProjection == drawnViewProjection && casters == drawnCasters) return true;
    drawn = true;
    drawnViewProjection = viewProjection;
    drawnCasters = casters;
    return false;
}

void ShadowMap::BeginDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, current, current);
    // The clear obeys the depth mask and scissor, so depth writes must be on.
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace engine
