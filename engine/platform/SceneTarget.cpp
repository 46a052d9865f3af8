/*
 * Keeps one framebuffer with a colour texture and a depth renderbuffer, which Ensure remakes when
 * the wanted size changes and Free releases.
 */
#include "engine/platform/SceneTarget.h"

#include <epoxy/gl.h>

namespace engine {

SceneTarget::~SceneTarget() {
    Free();
}

void SceneTarget::Free() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zeroed names make a second Free harmless and let Ensure see that there is nothing to reuse.
    fbo = color = depth = 0;
    current = {0, 0};
}

bool SceneTarget::Ensure(glm::ivec2 size) {
    // This path leaves the framebuffer binding alone, while a rebuild ends with framebuffer 0
    // bound, so a caller has to bind the target itself after either.
    if (fbo && current == size) return true;
    Free();
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear: the scale-up to the window smooths rather than repeats pixels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Free();
        return false;
    }
    // Recorded only once the framebuffer is complete; after a failure the size stays zero and the
    // next call tries again.
    current = size;
    return true;
}

}  // namespace engine
