/*
 * Asks five story components for their static types, which makes them known to content by name.
 */
#include "game/story/StoryTypes.h"

#include "game/story/AudioManager2.h"
#include "game/story/AudioScript.h"
#include "game/story/SingleScript.h"
#include "game/story/Subtitles.h"
#include "game/story/TriggersScript.h"

void RegisterStoryTypes() {
    AudioManager2::StaticType();
    AudioScript::StaticType();
    SingleScript::StaticType();
    Subtitles::StaticType();
    TriggersScript::StaticType();
}
