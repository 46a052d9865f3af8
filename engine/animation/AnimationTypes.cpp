/*
 * Makes both animation components known as types, then registers the loaders for the clip and
 * controller assets they refer to.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"

namespace engine {

void RegisterAnimationTypes() {
    Animator::StaticType();
    Animation::StaticType();
    RegisterAnimationClipLoader();
    RegisterAnimatorControllerLoader();
}

}  // namespace engine
