/*
 * Checks the arithmetic under the UI with plain values, without loading a scene: placing a
 * rectangle in its parent, scaling a canvas, stacking rows, finding the topmost hit and turning a
 * stick offset into input. The tests call free functions and compare the results with numbers
 * worked out by hand, sharing only a constant parent rectangle and a comparison helper, so they
 * can run in any order. Y grows upwards throughout: a rectangle's max.y is its top edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/JoystickMath.h"
#include "engine/ui/UiGeometry.h"

using namespace engine;

namespace {

// It starts away from the origin and is not square, so a result that left out the parent's corner
// or swapped the axes would not match.
const UiRect kParent{{100, 50}, {500, 350}};  // 400 × 300

// Allows a thousandth of a unit for float rounding. EXPECT lets the remaining edges and cases
// still be checked after a failure, and the text tells which case it was.
void ExpectRect(const UiRect& rect, glm::vec2 min, glm::vec2 max, const char* what) {
    EXPECT_NEAR(rect.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(rect.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(rect.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(rect.max.y, max.y, 1e-3f) << what;
}

}  // namespace

TEST(RectPlacement, AnchorsPivotAndOffsetsPlaceTheRect) {
    struct Case {
        const char* what;
        RectPlacement placement;
        glm::vec2 min, max;
    };
    // Anchors pick a point or span of the parent, and the last pair is added to that span. Moved
    // from the centre: (300, 200) + (10, -20) = (310, 180), and half of 100 × 40 to either side
    // gives 260..360 by 160..200. With the 20 px margin the width is 400 - 40 = 360, from 120 to
    // 480.
    const Case cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}},
         {250, 180},
         {350, 220}},
        {"moved from the centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 40}},
         {260, 160},
         {360, 200}},
        {"bottom-left corner, pivot bottom-left",
         {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}},
         {105, 55},
         {155, 105}},
        {"top-right corner, pivot top-right",
         {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}},
         {440, 320},
         {490, 340}},
        {"stretched full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {100, 50}, {500, 350}},
        {"stretched with a 20 px margin",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
         {120, 70},
         {480, 330}},
        {"stretched across the top",
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}},
         {100, 320},
         {500, 350}},
    };
    for (const Case& c : cases) ExpectRect(PlaceRect(kParent, c.placement), c.min, c.max, c.what);
}

// The pivot changes the offset that has to be stored but not the resulting rectangle, so three
// different pivots must lead back to the same edges.
TEST(RectPlacement, TopLeftPlacementPutsTheRectBackExactly) {
    const UiRect wanted{{130, 200}, {330, 240}};
    for (const glm::vec2 pivot : {glm::vec2{0.5f, 0.5f}, glm::vec2{0, 1}, glm::vec2{1, 0}}) {
        ExpectRect(PlaceRect(kParent, TopLeftPlacement(kParent, wanted, pivot)), wanted.min,
                   wanted.max, "round trip");
    }
}

TEST(CanvasScale, ReferenceResolutionStretchesToTheScreen) {
    const glm::vec2 reference{1920, 1080};
    const auto scale = [&](glm::vec2 screen, float match) {
        return CanvasScaleFactor(CanvasScaleMode::ScaleWithScreenSize, screen, reference, match, 1);
    };
    EXPECT_FLOAT_EQ(scale({1920, 1080}, 0.5f), 1.0f);
    // Match 0 looks at the width only: 1280 / 1920 = 2/3.
    EXPECT_FLOAT_EQ(scale({1280, 720}, 0.0f), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(scale({960, 1080}, 0.0f), 0.5f);  // matching width
    EXPECT_FLOAT_EQ(scale({960, 1080}, 1.0f), 1.0f);  // matching height
    // Half way on the logarithmic scale: the geometric mean of 0.5 and 1.
    EXPECT_NEAR(scale({960, 1080}, 0.5f), std::sqrt(0.5f), 1e-6f);
    // With a zero screen or a zero reference there is no ratio to take, so the factor falls back
    // to 1.
    EXPECT_FLOAT_EQ(scale({0, 0}, 0.5f), 1.0f);  // minimised window
    EXPECT_FLOAT_EQ(
        CanvasScaleFactor(CanvasScaleMode::ScaleWithScreenSize, {800, 600}, {0, 0}, 0.5f, 1), 1.0f);
    // In this mode the last argument is the factor itself; the screen and the reference do not
    // enter into it.
    EXPECT_FLOAT_EQ(
        CanvasScaleFactor(CanvasScaleMode::ConstantPixelSize, {800, 600}, reference, 0.5f, 2),
        2.0f);
}

TEST(VerticalStack, ChildrenGoTopDownInOrderWithSpacingAndPadding) {
    const glm::vec2 sizes[] = {{50, 20}, {80, 30}, {10, 10}};
    const UiPadding padding{10, 20, 5, 0};
    auto rects = StackVertically(kParent, padding, 4, sizes, true);
    // Going down from 350 - 5 = 345: the first row ends at 325, a gap of 4 starts the second at
    // 321, it ends at 291, and the third runs from 287 to 277. Stretched rows span 100 + 10 to 500
    // - 20. ASSERT protects the indexing below.
    ASSERT_EQ(rects.size(), 3u);
    ExpectRect(rects[0], {110, 325}, {480, 345}, "first");
    ExpectRect(rects[1], {110, 291}, {480, 321}, "second");
    ExpectRect(rects[2], {110, 277}, {480, 287}, "third");

    // The last argument false keeps a row's own width: 110 + 80 = 190.
    rects = StackVertically(kParent, padding, 0, sizes, false);
    ExpectRect(rects[1], {110, 295}, {190, 325}, "own width");
}

TEST(VerticalStack, CollapsedRowsLeaveNoGap) {
    const glm::vec2 sizes[] = {{50, 0}, {50, 20}, {50, 0}, {50, 0}, {50, 30}, {50, 0}};
    const auto rects = StackVertically(kParent, UiPadding{}, 4, sizes, true);
    // Rows of zero height still get a rectangle, so results keep the same indices as the sizes
    // passed in.
    ASSERT_EQ(rects.size(), 6u);
    const float top = kParent.max.y;
    EXPECT_FLOAT_EQ(rects[1].max.y, top) << "a collapsed first row pushes nothing down";
    EXPECT_FLOAT_EQ(rects[4].max.y, top - 20 - 4) << "one gap between the two rows left";
    EXPECT_FLOAT_EQ(rects[5].max.y, rects[4].min.y) << "a collapsed last row adds no gap";
}

TEST(HitTest, TopmostIsHighestSortOrderThenLastDrawn) {
    const HitCandidate candidates[] = {
        {{{0, 0}, {100, 100}}, 0, 0},     // background panel
        {{{10, 10}, {50, 50}}, 0, 1},     // a button on it
        {{{40, 40}, {60, 60}}, 0, 2},     // its label, drawn after it
        {{{0, 0}, {20, 20}}, 5, 0},       // another canvas, sorted above
        {{{200, 0}, {300, 100}}, -1, 9},  // a canvas below, elsewhere
    };
    // The result is an index into the array, or -1 for no hit. Panel and button both hold this
    // point with equal sort order, so the later drawn button wins.
    EXPECT_EQ(FindTopmost(candidates, {30, 30}), 1);
    EXPECT_EQ(FindTopmost(candidates, {45, 45}), 2);
    // Three rectangles hold this point; sort order 5 wins although that one has the lowest draw
    // order, shared with the panel.
    EXPECT_EQ(FindTopmost(candidates, {15, 15}), 3);
    EXPECT_EQ(FindTopmost(candidates, {80, 80}), 0);
    EXPECT_EQ(FindTopmost(candidates, {100, 100}), 0);  // edges count
    EXPECT_EQ(FindTopmost(candidates, {250, 50}), 4);
    EXPECT_EQ(FindTopmost(candidates, {150, 50}), -1);
}

TEST(Joystick, InputIsTheOffsetInRadiiWithDeadZoneAxesAndLimit) {
    struct Case {
        glm::vec2 offset;
        AxisOptions axes;
        float deadZone;
        glm::vec2 expected;
    };
    // The axis is chosen before the dead zone is applied: for (5, 80) the 0.8 is dropped first and
    // the remaining 0.05 is under 0.1. Values past the dead zone are not rescaled, so 0.2 stays
    // 0.2. (300, 400) is (3, 4) in radii, length 5, and is cut to (0.6, 0.8).
    const Case cases[] = {
        {{50, 0}, AxisOptions::Both, 0, {0.5f, 0}},
        {{30, -40}, AxisOptions::Both, 0, {0.3f, -0.4f}},
        {{300, 400}, AxisOptions::Both, 0, {0.6f, 0.8f}},  // beyond the rim: length 1
        {{5, 5}, AxisOptions::Both, 0.1f, {0, 0}},         // inside the dead zone
        {{20, 0}, AxisOptions::Both, 0.1f, {0.2f, 0}},
        {{30, -40}, AxisOptions::Horizontal, 0, {0.3f, 0}},
        {{30, -40}, AxisOptions::Vertical, 0, {0, -0.4f}},
        {{5, 80}, AxisOptions::Horizontal, 0.1f, {0, 0}},  // dead zone on the kept axis only
    };
    for (const Case& c : cases) {
        const glm::vec2 input = JoystickInput(c.offset, {100, 100}, c.axes, c.deadZone);
        EXPECT_NEAR(input.x, c.expected.x, 1e-6f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(input.y, c.expected.y, 1e-6f) << c.offset.x << "," << c.offset.y;
    }
    // A base without size must give zero input, not a division by zero.
    EXPECT_EQ(JoystickInput({10, 10}, {0, 0}, AxisOptions::Both, 0), glm::vec2(0, 0));
    // A wide base measures each axis in its own radius.
    const glm::vec2 wide = JoystickInput({100, 25}, {200, 50}, AxisOptions::Both, 0);
    EXPECT_NEAR(wide.x, 0.5f, 1e-6f);
    EXPECT_NEAR(wide.y, 0.5f, 1e-6f);
}

TEST(Joystick, SnappingGivesEightDirections) {
    struct Case {
        glm::vec2 raw;
        AxisOptions axes;
        glm::vec2 expected;
    };
    // With both axes allowed, the angle from straight up decides which parts survive: (0.9, 0.1)
    // is about 84 degrees away, so its vertical part is dropped. With a single axis only the sign
    // counts, and even -0.01 becomes -1.
    const Case cases[] = {
        {{0.5f, 0.5f}, AxisOptions::Both, {1, 1}},
        {{0.9f, 0.1f}, AxisOptions::Both, {1, 0}},
        {{0.1f, 0.9f}, AxisOptions::Both, {0, 1}},
        {{0, 0}, AxisOptions::Both, {0, 0}},
        {{-0.5f, -0.6f}, AxisOptions::Both, {-1, -1}},
        {{-0.1f, -0.9f}, AxisOptions::Both, {0, -1}},  // near straight down: no sideways part
        {{-0.9f, 0.05f}, AxisOptions::Both, {-1, 0}},
        {{0.2f, 0}, AxisOptions::Horizontal, {1, 0}},
        {{0, -0.01f}, AxisOptions::Vertical, {0, -1}},
    };
    for (const Case& c : cases) {
        // The whole vector goes in beside the single value, because the angle depends on both
        // parts.
        const float x = SnapAxis(c.raw.x, c.raw, c.axes, true);
        const float y = SnapAxis(c.raw.y, c.raw, c.axes, false);
        EXPECT_EQ(x, c.expected.x) << c.raw.x << "," << c.raw.y;
        EXPECT_EQ(y, c.expected.y) << c.raw.x << "," << c.raw.y;
    }
}

TEST(Joystick, SnappingBoundariesAreStrict) {
    // Exactly 22.5 degrees from up keeps the sideways part; exactly 67.5 keeps the vertical.
    const float r = 22.5f * 3.14159265f / 180.0f;
    // The tiny nudge keeps float rounding from landing below the boundary; the next vector lies
    // about 0.005 degrees under it and loses its sideways part.
    const glm::vec2 at22{std::sin(r) + 1e-5f, std::cos(r)};
    EXPECT_EQ(SnapAxis(at22.x, at22, AxisOptions::Both, true), 1.0f);
    const glm::vec2 under22{std::sin(r) - 1e-4f, std::cos(r)};
    EXPECT_EQ(SnapAxis(under22.x, under22, AxisOptions::Both, true), 0.0f);
    EXPECT_FLOAT_EQ(AngleBetween({1e-16f, 0}, {0, 1}), 0.0f);  // too small to have a direction
    EXPECT_FLOAT_EQ(AngleBetween({0, -1}, {0, 1}), 180.0f);
}
