// SDL events into the runtime's frames: keys, the mouse as pointer -1, touches numbered from 0.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/platform/DeviceInput.h"
#include "engine/platform/WindowedGame.h"

namespace engine {
namespace {

// A 200 x 100 point window drawn at twice the pixels (high DPI).
constexpr glm::ivec2 kWindow{200, 100};
// Mouse events arrive in window points and fingers as fractions of the window. Both must come out
// in these pixels, counted from the bottom.
constexpr glm::ivec2 kDrawable{400, 200};

// Builds SDL events by hand and passes them to DeviceInput, so the tests need no window or real
// device. Events pile up until a test calls Poll, which closes one frame.
struct Feed {
    DeviceInput input;

    void Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        input.Handle(e, kWindow, kDrawable);
    }
    // SDL_Event is a union, so only the part that matches the type may be filled in. The last
    // argument is the device the event came from, with 0 standing for an ordinary mouse here.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        input.Handle(e, kWindow, kDrawable);
    }
    // SDL gives finger positions from 0 to 1 with y growing downwards, hence floats here and whole
    // points for the mouse.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input.Handle(e, kWindow, kDrawable);
    }
};

// The held array is indexed by the key's enum value.
bool Held(const InputFrame& frame, KeyCode key) {
    return frame.held[static_cast<size_t>(key)];
}

TEST(DeviceInputTest, KeysMapByPositionAndATapInsideOneFrameStillCounts) {
    struct Case {
        SDL_Scancode code;
        KeyCode key;
    };
    // Scancodes name a key's place on the keyboard, not the letter printed on it. The last row
    // shows that a key without a counterpart maps to None.
    for (const Case& c :
         {Case{SDL_SCANCODE_W, KeyCode::W}, Case{SDL_SCANCODE_E, KeyCode::E},
          Case{SDL_SCANCODE_ESCAPE, KeyCode::Escape}, Case{SDL_SCANCODE_AC_BACK, KeyCode::Back},
          Case{SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, Case{SDL_SCANCODE_0, KeyCode::Alpha0},
          Case{SDL_SCANCODE_9, KeyCode::Alpha9}, Case{SDL_SCANCODE_F12, KeyCode::F12},
          Case{SDL_SCANCODE_UP, KeyCode::UpArrow}, Case{SDL_SCANCODE_KP_5, KeyCode::None}})
        EXPECT_EQ(DeviceInput::KeyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);

    Feed feed;
    feed.Key(SDL_SCANCODE_E, true);
    // Press and release both come before the first Poll. If the release took effect at once, a
    // quick tap would never be seen by the game.
    feed.Key(SDL_SCANCODE_E, false);
    EXPECT_TRUE(Held(feed.input.Poll(), KeyCode::E)) << "down for the frame of the tap";
    EXPECT_FALSE(Held(feed.input.Poll(), KeyCode::E)) << "up in the next";

    feed.Key(SDL_SCANCODE_W, true);
    EXPECT_TRUE(Held(feed.input.Poll(), KeyCode::W));
    // A repeat neither releases the key nor counts as a second press, so the single release below
    // is enough to let go.
    feed.Key(SDL_SCANCODE_W, true, /*repeat=*/true);
    EXPECT_TRUE(Held(feed.input.Poll(), KeyCode::W));
    feed.Key(SDL_SCANCODE_W, false);
    EXPECT_FALSE(Held(feed.input.Poll(), KeyCode::W));

    feed.Key(SDL_SCANCODE_A, true);
    feed.input.Poll();
    // No key-up event is fed here, so without this call the key would stay held.
    feed.input.ReleaseAll();
    EXPECT_FALSE(Held(feed.input.Poll(), KeyCode::A)) << "focus loss lets go";
}

TEST(DeviceInputTest, MouseIsPointerMinusOneInDrawablePixelsFromTheBottom) {
    Feed feed;
    feed.Mouse(SDL_MOUSEMOTION, 10, 10);
    feed.Mouse(SDL_MOUSEMOTION, 50, 25);
    feed.Mouse(SDL_MOUSEBUTTONDOWN, 50, 25);
    feed.Mouse(SDL_MOUSEBUTTONUP, 60, 25);
    feed.Mouse(SDL_MOUSEBUTTONDOWN, 60, 25, SDL_BUTTON_RIGHT);
    const InputFrame frame = feed.input.Poll();
    ASSERT_EQ(frame.pointerEvents.size(), 3u)
        << "two moves in a row collapse; right button is no pointer";
    EXPECT_EQ(frame.pointerEvents[0].action, PointerAction::Move);
    EXPECT_EQ(frame.pointerEvents[1].action, PointerAction::Down);
    EXPECT_EQ(frame.pointerEvents[2].action, PointerAction::Up);
    for (const PointerEvent& e : frame.pointerEvents) EXPECT_EQ(e.pointerId, -1);
    // Point (50, 25) becomes pixel (100, 50) from the top. Flipped in a 200-pixel height that is
    // 200 - 1 - 50 = 149, because rows run from 0 to 199.
    EXPECT_EQ(frame.pointerEvents[1].position, glm::vec2(100, 200 - 1 - 50));
    // The last known place, x = 60 points or 120 pixels, even though the press happened at 50.
    EXPECT_EQ(frame.mousePosition, glm::vec2(120, 149));
    EXPECT_TRUE(frame.mouseHeld[0]) << "a click inside one frame shows as held";
    EXPECT_TRUE(frame.mouseHeld[1]);
    const InputFrame next = feed.input.Poll();
    EXPECT_FALSE(next.mouseHeld[0]);
    // The right button was pressed and not released, so it stays held while the left one's click
    // is over.
    EXPECT_TRUE(next.mouseHeld[1]);
    EXPECT_TRUE(next.pointerEvents.empty());

    // The pretend mouse SDL makes from touches is ignored.
    feed.Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    // The same touch also arrives as a finger event, so accepting both would report one press
    // twice.
    EXPECT_TRUE(feed.input.Poll().pointerEvents.empty());
}

TEST(DeviceInputTest, FingersTakeTheLowestFreeIdAndGoThroughTheirPhases) {
    Feed feed;
    // SDL's finger ids may be any numbers. The game sees small ones handed out from 0.
    feed.Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f);
    feed.Finger(SDL_FINGERDOWN, 2002, 0.75f, 0.5f);
    InputFrame frame = feed.input.Poll();
    ASSERT_EQ(frame.touches.size(), 2u);
    EXPECT_EQ(frame.touches[0].fingerId, 0);
    EXPECT_EQ(frame.touches[1].fingerId, 1);
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Began);
    // 0.25 of 400 and 0.5 of 200. Fractions are flipped without the extra pixel that the mouse's
    // whole numbers need.
    EXPECT_EQ(frame.touches[0].position, glm::vec2(100, 100));

    feed.Finger(SDL_FINGERMOTION, 1001, 0.25f, 0.25f);
    frame = feed.input.Poll();
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Moved);
    // A quarter down from the top is 150 pixels from the bottom, 50 more than the 100 before.
    EXPECT_EQ(frame.touches[0].deltaPosition, glm::vec2(0, 50)) << "up the screen is +y";
    // A finger that sends no event is still down, so it is still listed.
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Stationary);

    feed.Finger(SDL_FINGERUP, 1001, 0.25f, 0.25f);
    frame = feed.input.Poll();
    EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(feed.input.Poll().touches.size(), 1u) << "an ended touch is reported once";

    // Finger 0 is free again; a tap inside one frame begins, then ends in the next.
    feed.Finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f);
    feed.Finger(SDL_FINGERUP, 3003, 0.5f, 0.5f);
    frame = feed.input.Poll();
    // The pointer events show the whole tap in this frame, while the touch list below holds its
    // end back, so code that watches phases sees both Began and Ended.
    ASSERT_EQ(frame.pointerEvents.size(), 2u);
    EXPECT_EQ(frame.pointerEvents[0].pointerId, 0);
    EXPECT_EQ(frame.pointerEvents[0].action, PointerAction::Down);
    EXPECT_EQ(frame.pointerEvents[1].action, PointerAction::Up);
    ASSERT_EQ(frame.touches.size(), 2u);
    // The new touch is second in the list but has id 0, because the other finger kept its place. A
    // position in the list is not a finger id.
    EXPECT_EQ(frame.touches[1].fingerId, 0);
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Began);
    frame = feed.input.Poll();
    EXPECT_EQ(frame.touches[1].phase, TouchPhase::Ended);
}

TEST(FramePacingTest, SleepsOnlyWhatAFastFrameLeftOver) {
    constexpr double kPeriod = 1.0 / 60.0;
    struct Case {
        double elapsed;
        double sleep;
    };
    // At 95 percent of the period about 0.8 ms is left, and so small a rest is not slept. A frame
    // over its time and a negative elapsed time also give 0, so the result is never below zero
    // here.
    for (const Case& c : {Case{0.0, kPeriod}, Case{0.004, kPeriod - 0.004}, Case{kPeriod * 0.95, 0},
                          Case{0.05, 0}, Case{-1, 0}})
        EXPECT_NEAR(PacingSleep(c.elapsed, kPeriod), c.sleep, 1e-9) << c.elapsed;
}

}  // namespace
}  // namespace engine
