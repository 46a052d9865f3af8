/*
 * Runs the UI widgets inside a test world: a scene is loaded from JSON, input is fed in, and
 * stepping frames lets the event system carry it to the components, whose state is then checked.
 * Two probe components record what reaches them, either as event handlers or as targets that the
 * scene's handler lists name. Scenes are written in canvas units while pointers and screen
 * rectangles are in pixels, so the canvas scale lies between the two. The screen size is shared by
 * the whole process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Screen.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

using namespace engine;

// Records the pointer events it receives, and counts the operations content handlers call.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler {
    // The macro also declares Reflect, which is defined after the class.
    FACILITY_COMPONENT(PointerProbe, Component)

public:
    // One list for the four kinds of event, so their order relative to each other is kept. An
    // entry reads "down 3 1500,1100": kind, pointer id, position.
    std::vector<std::string> events;
    // Counted apart from the sum below, so a test can tell the handler without an argument from
    // the one with it.
    int counted = 0;
    int added = 0;
    // The slider tests produce no negative value, so -1 means that nothing has arrived.
    float lastFloat = -1;

    void OnPointerDown(const PointerEventData& e) override { Record("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Record("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Record("click", e); }
    void OnDrag(const PointerEventData& e) override { Record("drag", e); }
    void Count() { ++counted; }
    void Add(int amount) { added += amount; }
    void TakeFloat(float value) { lastFloat = value; }

private:
    void Record(const char* what, const PointerEventData& e) {
        // The casts drop fractions of a pixel, which keeps the expected strings short and exact.
        events.push_back(std::string(what) + " " + std::to_string(e.pointerId) + " " +
                         std::to_string(int(e.position.x)) + "," +
                         std::to_string(int(e.position.y)));
    }
};

void PointerProbe::Reflect(Reflector<PointerProbe>& r) {
    // The scene's "method" entries look handlers up by these strings, so they must match the JSON
    // below.
    r.Method("Count", &PointerProbe::Count)
        .Method("Add", &PointerProbe::Add)
        .Method("TakeFloat", &PointerProbe::TakeFloat);
}
FACILITY_REGISTER_IN_PROGRAM(PointerProbe)

// Writes down each navigation step it is sent: R or L.
class MoveProbe : public Component, public IMoveHandler {
    FACILITY_COMPONENT(MoveProbe, Component)

public:
    std::string moves;
    void OnMove(const AxisEventData& e) override {
        // Any direction other than Right is written as L; the tests send only D and A.
        moves += e.moveDir == MoveDirection::Right ? 'R' : 'L';
    }
};

// Nothing to list: this probe is added from code, and no scene names a method of it.
void MoveProbe::Reflect(Reflector<MoveProbe>&) {}
FACILITY_REGISTER_IN_PROGRAM(MoveProbe)

namespace {

// A 800 × 600 reference canvas on a 1600 × 1200 screen: every canvas unit is two pixels.
const char* kScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "PointerProbe"}]},
  {"name": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [800, 600], "sortOrder": 0}],
   "children": [
    {"name": "Background", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Play", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [100, 100], "sizeDelta": [200, 50]},
       {"type": "Image"},
       {"type": "Button", "onClick": [
          {"target": "Receiver", "method": "Count"},
          {"target": "Receiver", "method": "Add", "argument": 5}]}],
     "children": [
      {"name": "Label", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Text", "text": "Играть"}]}]},
    {"name": "Probe", "components": [
       {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "anchoredPosition": [0, 0], "sizeDelta": [100, 100]},
       {"type": "Image"}, {"type": "PointerProbe"}]},
    {"name": "Volume", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [400, 100], "sizeDelta": [200, 20]},
       {"type": "Image"},
       {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0.5,
        "fillRect": "Canvas/Volume/Fill",
        "onValueChanged": [{"target": "Receiver", "method": "TakeFloat"}]}],
     "children": [
      {"name": "Fill", "components": [{"type": "Image", "raycastTarget": false}]}]},
    {"name": "Shadows", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [400, 200], "sizeDelta": [40, 40]},
       {"type": "Image"},
       {"type": "Toggle", "isOn": false, "graphic": "Canvas/Shadows/Tick"}],
     "children": [
      {"name": "Tick", "components": [{"type": "Image", "raycastTarget": false}]}]}
  ]},
  {"name": "Overlay", "components": [{"type": "Canvas", "referenceResolution": [800, 600],
                                      "sortOrder": 10}],
   "children": [
    {"name": "Group", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "CanvasGroup", "alpha": 0.5, "blocksRaycasts": false}],
     "children": [
      {"name": "Fade", "components": [
         {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         {"type": "Image", "color": [0, 0, 0, 0.8]}]}]}]}
]})";

// GoogleTest builds a new fixture for each test, so the world and its scene start afresh and
// changes made by one test do not reach the next.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before loading, so the first frame already sees the scale of 1600 / 800 = 2 that the
        // expected pixels are based on.
        Screen::SetSize(1600, 1200);
        // A fatal failure here keeps the test body from running; the world's log is printed with
        // it to show what went wrong in the scene.
        ASSERT_TRUE(world.LoadScene(kScene)) << Dump();
        world.Step();
    }
    // The size would otherwise outlive this fixture, and the Controls tests further down rely on
    // the default one.
    void TearDown() override { Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight); }

    std::string Dump() {
        std::string all;
        for (const auto& line : world.log().Texts()) all += line + "\n";
        return all;
    }
    template <typename T>
    T& Get(const char* path) {
        // Also finds switched-off objects, which tests need in order to look at or bring back
        // something they have hidden. The path must lead to an object that has a T.
        GameObject* object = world.FindIncludingInactive(path);
        EXPECT_TRUE(object) << path;
        T* component = object->GetComponent<T>();
        EXPECT_TRUE(component) << path;
        return *component;
    }
    // A press and release of the mouse at the same point, a frame each.
    void Click(glm::vec2 at, int pointer = -1) {
        world.input().PointerDown(pointer, at);
        world.Step();
        world.input().PointerUp(pointer, at);
        world.Step();
    }

    engine::testing::World world;
};

}  // namespace

TEST_F(Widgets, RectanglesFollowAnchorsAndTheCanvasScale) {
    EXPECT_FLOAT_EQ(Get<Canvas>("Canvas").scaleFactor(), 2.0f);
    EXPECT_EQ(Get<RectTransform>("Canvas/Background").ScreenRect(), (UiRect{{0, 0}, {1600, 1200}}));
    // 100 × 2 = 200 for the corner, and 200 × 50 units become 400 × 100 pixels, hence (600, 300).
    EXPECT_EQ(Get<RectTransform>("Canvas/Play").ScreenRect(), (UiRect{{200, 200}, {600, 300}}));
    EXPECT_EQ(Get<RectTransform>("Canvas/Play/Label").ScreenRect(),
              (UiRect{{200, 200}, {600, 300}}));
    EXPECT_EQ(Get<RectTransform>("Canvas/Probe").ScreenRect(),
              (UiRect{{1400, 1000}, {1600, 1200}}));

    // A wider screen keeps matching the reference width.
    Screen::SetSize(3200, 1200);
    // The scale is now 3200 / 800 = 4, where the height alone would give 2: 100 × 4 = 400 and 400
    // + 200 × 4 = 1200. No Step comes between, so the rectangle must be worked out from the
    // current screen size.
    EXPECT_EQ(Get<RectTransform>("Canvas/Play").ScreenRect(), (UiRect{{400, 400}, {1200, 600}}));

    // Local scale grows the button about its pivot (its bottom-left corner here).
    Screen::SetSize(1600, 1200);
    // The label is read, not the button: it is stretched over its parent, so it has to grow along
    // with it, from 400 × 100 to 800 × 200 pixels.
    Get<RectTransform>("Canvas/Play").transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(Get<RectTransform>("Canvas/Play/Label").ScreenRect(),
              (UiRect{{200, 200}, {1000, 400}}));
}

TEST_F(Widgets, ClickOnTheLabelReachesTheButtonOnce) {
    Button& play = Get<Button>("Canvas/Play");
    int codeClicks = 0;
    play.onClick.AddListener([&] { ++codeClicks; });

    // The label covers the button and is what the pointer hits, but it has no click handler, so
    // the click has to climb to its parent. Both content handlers and the code's listener must
    // then run exactly once.
    Click({300, 250});
    PointerProbe& receiver = Get<PointerProbe>("Receiver");
    EXPECT_EQ(receiver.counted, 1);
    EXPECT_EQ(receiver.added, 5);
    EXPECT_EQ(codeClicks, 1);

    // Removing the code's handlers keeps the content's.
    play.onClick.RemoveAllListeners();
    Click({300, 250});
    EXPECT_EQ(receiver.counted, 2);
    EXPECT_EQ(codeClicks, 1);
}

TEST_F(Widgets, AButtonHeldDownIsShadedUntilReleasedOrHidden) {
    Image& image = Get<Image>("Canvas/Play");
    // A copy, because pressing changes the image's own colour field and the test needs the value
    // from before.
    const glm::vec4 normal = image.color;
    world.input().PointerDown(-1, {300, 250});
    world.Step();
    EXPECT_LT(image.color.r, normal.r);
    EXPECT_EQ(image.color.a, normal.a);
    world.input().PointerUp(-1, {900, 900});  // released elsewhere: no click, but unshaded
    world.Step();
    EXPECT_EQ(image.color, normal);

    world.input().PointerDown(-1, {300, 250});
    world.Step();
    // Hidden while held, the button must drop its shade at once, as no Step follows before the
    // check. Otherwise it would come back dark, and the release after that must not disturb the
    // colour either.
    image.gameObject().SetActive(false);
    image.gameObject().SetActive(true);
    EXPECT_EQ(image.color, normal);
    world.input().PointerUp(-1, {300, 250});
    world.Step();
    EXPECT_EQ(image.color, normal);
}

TEST_F(Widgets, NoClickWhenReleasedElsewhereOrNotInteractable) {
    PointerProbe& receiver = Get<PointerProbe>("Receiver");
    world.input().PointerDown(-1, {300, 250});
    world.Step();
    // The press was on the button, but this point is over the background, so the two do not make a
    // click.
    world.input().PointerUp(-1, {900, 900});
    world.Step();
    EXPECT_EQ(receiver.counted, 0);

    Get<Button>("Canvas/Play").interactable = false;
    Click({300, 250});
    EXPECT_EQ(receiver.counted, 0);

    Get<Button>("Canvas/Play").interactable = true;
    // The button's own switch is on again, so only the group on the same object can stop this
    // click.
    Get<Button>("Canvas/Play").gameObject().AddComponent<CanvasGroup>().interactable = false;
    Click({300, 250});
    EXPECT_EQ(receiver.counted, 0);
}

TEST_F(Widgets, PointerEventsArriveInOrderWithIdAndPosition) {
    PointerProbe& probe = Get<PointerProbe>("Canvas/Probe");
    // Pointer 3 is a finger, not the mouse, which shows that the id is passed through unchanged.
    world.input().PointerDown(3, {1500, 1100});
    world.Step();
    world.input().PointerMove(3, {1505, 1100});  // under the drag threshold
    world.Step();
    // 30 pixels from the press, unlike the earlier 5, so this move is the first to be reported as
    // a drag.
    world.input().PointerMove(3, {1530, 1090});
    world.Step();
    world.input().PointerUp(3, {1530, 1090});
    world.Step();
    // The click follows the release, and it comes in spite of the drag because the pointer was let
    // go over the same widget.
    const std::vector<std::string> expected = {"down 3 1500,1100", "drag 3 1530,1090",
                                               "up 3 1530,1090", "click 3 1530,1090"};
    EXPECT_EQ(probe.events, expected);
}

// Widgets can vanish between press and release (a menu closes, a scene reloads); the release
// then reaches nobody, and a second press on a pointer whose release was lost starts afresh.
TEST_F(Widgets, ReleaseAfterTheWidgetVanishedReachesNobody) {
    PointerProbe& receiver = Get<PointerProbe>("Receiver");
    world.input().PointerDown(-1, {300, 250});
    world.Step();
    // The button goes away between press and release, so the click has no one to go to.
    world.Find("Canvas/Play")->SetActive(false);
    world.input().PointerUp(-1, {300, 250});
    world.Step();
    EXPECT_EQ(receiver.counted, 0);

    GameObject* probeObject = world.Find("Canvas/Probe");
    world.input().PointerDown(-1, {1500, 1100});
    world.Step();
    // Destroyed this time, not just hidden: the event system must not hold on to the pressed
    // object, and the test does not touch probeObject after this either.
    Destroy(*probeObject);
    world.Step();
    world.input().PointerUp(-1, {1500, 1100});
    world.Step();  // nothing to deliver to, nothing to crash on

    // Play has been inactive since the first part, so it takes the lookup that includes inactive
    // objects.
    world.FindIncludingInactive("Canvas/Play")->SetActive(true);
    // This press lands on the background and is never released; Click then presses the same
    // pointer again, over the button.
    world.input().PointerDown(-1, {50, 50});
    world.Step();
    Click({300, 250});  // the lost release of the first press is forgotten
    EXPECT_EQ(receiver.counted, 1);
}

TEST_F(Widgets, TopmostWidgetTakesThePointer) {
    // Raycast answers with the hit component directly, so these checks need no input and no Step.
    EventSystem& events = EventSystem::current();
    // The overlay canvas is above, but its group lets pointers through.
    EXPECT_EQ(&events.Raycast({300, 250})->gameObject(), world.Find("Canvas/Play/Label"));
    // Labels without raycasts let the button take it.
    Get<Text>("Canvas/Play/Label").raycastTarget = false;
    EXPECT_EQ(&events.Raycast({300, 250})->gameObject(), world.Find("Canvas/Play"));
    EXPECT_EQ(&events.Raycast({50, 50})->gameObject(), world.Find("Canvas/Background"));

    // Once the group blocks, the full-screen fade on the higher canvas hides everything.
    Get<CanvasGroup>("Overlay/Group").blocksRaycasts = true;
    EXPECT_EQ(&events.Raycast({300, 250})->gameObject(), world.Find("Overlay/Group/Fade"));
    // The fade has no click handler and the button is not among its parents, so the click is lost
    // instead of falling through.
    Click({300, 250});
    EXPECT_EQ(Get<PointerProbe>("Receiver").counted, 0);

    // A switched-off canvas takes no pointers, like an inactive one.
    Get<Canvas>("Overlay").SetEnabled(false);
    EXPECT_EQ(&events.Raycast({300, 250})->gameObject(), world.Find("Canvas/Play"));
    // Switched on again, so that the next check depends on the inactive object alone.
    Get<Canvas>("Overlay").SetEnabled(true);
    world.Find("Overlay")->SetActive(false);
    EXPECT_EQ(&events.Raycast({300, 250})->gameObject(), world.Find("Canvas/Play"));
    // Left of the screen, where not even the full-screen background reaches, the answer is null.
    EXPECT_EQ(events.Raycast({-5, 50}), nullptr);
}

// Listed after the widget that requires it, the RectTransform is the widget's own; a second
// one listed is reported.
TEST(WidgetContent, ALateRectTransformIsTheWidgetsOwnAndASecondIsReported) {
    // A world of its own, without the fixture, since this test needs a different scene.
    engine::testing::World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "Canvas"}], "children": [{"name": "Late", "components": [
        {"type": "Image"}, {"type": "RectTransform", "sizeDelta": [5, 5]}]},
        {"name": "Twice", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "RectTransform"}]}]}]})"));
    const auto rects = world.Find("Canvas/Late")->GetComponents<RectTransform>();
    // The listed transform must fill in the one the image already has, not add another: one
    // component, carrying the size from the JSON.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->sizeDelta, glm::vec2(5, 5));
    std::vector<std::string> reported;
    for (const auto& line : world.log().Texts(LogLevel::Warning))
        if (line.find("more than one RectTransform") != std::string::npos) reported.push_back(line);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(reported.empty());
    // The message must begin with the path of the object at fault; a warning about Canvas/Late
    // would fail here.
    for (const std::string& line : reported) EXPECT_EQ(line.find("Canvas/Twice: "), 0u) << line;
}

TEST_F(Widgets, CanvasGroupAlphaMultipliesTheSubtree) {
    // The image's own 0.8 times the group's 0.5.
    EXPECT_FLOAT_EQ(Get<Image>("Overlay/Group/Fade").EffectiveColor().a, 0.4f);
    CanvasGroup& group = Get<CanvasGroup>("Overlay/Group");
    group.ignoreParentGroups = false;
    Get<RectTransform>("Overlay").gameObject().AddComponent<CanvasGroup>().alpha = 0.5f;
    // The new outer group multiplies in as well: 0.8 × 0.5 × 0.5. Ignoring parent groups then
    // removes that last factor but keeps the group's own.
    EXPECT_FLOAT_EQ(Get<Image>("Overlay/Group/Fade").EffectiveColor().a, 0.2f);
    group.ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(Get<Image>("Overlay/Group/Fade").EffectiveColor().a, 0.4f);
}

TEST_F(Widgets, SliderFollowsThePointerAndKeepsItsRange) {
    Slider& slider = Get<Slider>("Canvas/Volume");
    PointerProbe& receiver = Get<PointerProbe>("Receiver");
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);

    // The bar spans x 800..1200 on the screen.
    world.input().PointerDown(0, {900, 210});
    world.Step();
    // (900 - 800) / 400 = 0.25. The press alone sets the value; no drag is needed.
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    EXPECT_FLOAT_EQ(receiver.lastFloat, 0.25f);
    // The fill shows the value by moving its right anchor, so its width follows the bar at any
    // scale.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill").anchorMax.x, 0.25f);
    // The pointer has left the bar, but the drag stays with the widget that was pressed. (1300 -
    // 800) / 400 = 1.25 is held to 1.
    world.input().PointerMove(0, {1300, 210});  // past the end: full
    world.Step();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    world.input().PointerUp(0, {1300, 210});
    world.Step();

    // Values set from code are held to the range too.
    slider.SetValue(7);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    // Plain fields: changing them takes effect through the next SetValue, which rounds 3.6 to 4,
    // or 4 / 10 = 0.4 of the range.
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider.value(), 4.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.4f);

    // Setting the same value again raises nothing.
    receiver.lastFloat = -1;
    // 4.2 rounds to 4, which is already the value, so the handler must not run and -1 stays.
    slider.SetValue(4.2f);
    EXPECT_FLOAT_EQ(receiver.lastFloat, -1);
}

TEST_F(Widgets, ToggleFlipsOnClickAndShowsItsTick) {
    Toggle& toggle = Get<Toggle>("Canvas/Shadows");
    std::vector<bool> changes;
    toggle.onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(toggle.isOn());
    // The tick's object stays active; only its image is switched off and on with the state.
    EXPECT_FALSE(Get<Image>("Canvas/Shadows/Tick").enabled());

    // The box covers 800..880 by 400..480 on the screen.
    Click({820, 420});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(Get<Image>("Canvas/Shadows/Tick").enabled());
    // Turned off silently, after which SetIsOn(false) changes nothing. Neither may raise an event,
    // so the click's true is the only entry.
    toggle.SetIsOnWithoutNotify(false);
    toggle.SetIsOn(false);
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(Widgets, PressingSelectsAndPressingElsewhereDeselects) {
    EventSystem& events = EventSystem::current();
    Click({300, 250});
    EXPECT_EQ(events.currentSelectedGameObject(), world.Find("Canvas/Play"));
    // Only the background is here, and it cannot be selected, so the press clears the selection.
    Click({50, 50});
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    // Selecting from code has the same effect as pressing the widget.
    Get<Slider>("Canvas/Volume").Select();
    EXPECT_EQ(events.currentSelectedGameObject(), world.Find("Canvas/Volume"));
    events.SetSelectedGameObject(nullptr);
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
}

TEST_F(Widgets, KeysWorkTheSelectedWidget) {
    Slider& slider = Get<Slider>("Canvas/Volume");
    slider.Select();
    world.input().Hold(KeyCode::D);
    world.Step(3);  // one step per press, not per frame held
    // One step adds 0.1 to the starting 0.5, though D was held for three frames; A then takes it
    // back.
    EXPECT_FLOAT_EQ(slider.value(), 0.6f);
    world.input().Release(KeyCode::D);
    world.input().Hold(KeyCode::A);
    world.Step();
    world.input().Release(KeyCode::A);
    world.Step();
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);

    Toggle& toggle = Get<Toggle>("Canvas/Shadows");
    // Takes the selection from the slider, so Return goes to the toggle.
    toggle.Select();
    world.input().Tap(KeyCode::Return);
    world.Step(2);
    EXPECT_TRUE(toggle.isOn());

    // Nothing selected: the keys touch no widget.
    EventSystem::current().SetSelectedGameObject(nullptr);
    // Both keys that worked above are sent again, and neither widget may change.
    world.input().Tap(KeyCode::Return);
    world.input().Hold(KeyCode::D);
    world.Step(2);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
}

TEST_F(Widgets, KeyStepsReachAnyMoveHandlerOnTheSelectedObject) {
    // An object outside any canvas and without a widget: being selected is enough to receive the
    // steps, as no raycast is involved.
    GameObject& stepper = GameObject::Create("Stepper");
    MoveProbe& probe = stepper.AddComponent<MoveProbe>();
    EventSystem::current().SetSelectedGameObject(&stepper);
    world.input().Hold(KeyCode::D);
    world.Step(3);
    world.input().Release(KeyCode::D);
    world.input().Hold(KeyCode::A);
    world.Step();
    world.input().Release(KeyCode::A);
    world.Step();
    // D was held for three frames but counts as one step to the right, then A adds one to the
    // left.
    EXPECT_EQ(probe.moves, "RL");

    probe.SetEnabled(false);  // a disabled handler hears nothing
    world.input().Hold(KeyCode::D);
    world.Step();
    EXPECT_EQ(probe.moves, "RL");
}

namespace {

// The reference size equals the default screen, so one canvas unit is one pixel. The stick sits at
// the bottom left, the pad covers the right half from x = 640, and the list hangs from the
// top-left corner with one inactive child among its rows.
const char* kControls = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
   "children": [
    {"name": "Stick", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
       {"type": "Image"},
       {"type": "Joystick", "handle": "Canvas/Stick/Handle", "deadZone": 0.1,
        "snapX": true, "snapY": false}],
     "children": [{"name": "Handle", "components": [
       {"type": "RectTransform", "sizeDelta": [80, 80]}, {"type": "Image"}]}]},
    {"name": "Pad", "components": [
       {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Image"}, {"type": "PointerProbe"}]},
    {"name": "List", "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "sizeDelta": [300, 400]},
       {"type": "VerticalLayoutGroup", "spacing": 10,
        "padding": {"left": 5, "right": 5, "top": 20, "bottom": 0}}],
     "children": [
      {"name": "A", "components": [{"type": "RectTransform", "sizeDelta": [100, 30]}]},
      {"name": "B", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}]},
      {"name": "Hidden", "active": false,
       "components": [{"type": "RectTransform", "sizeDelta": [100, 70]}]},
      {"name": "C", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]}]}]}
  ]}
]})";

// Sets no screen size, so it counts on the default being in force when a test starts.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(kControls));
        world.Step();
    }
    template <typename T>
    T& Get(const char* path) {
        return *world.FindIncludingInactive(path)->GetComponent<T>();
    }
    engine::testing::World world;
};

}  // namespace

TEST_F(Controls, JoystickReportsTheFingerOffsetAndRecentres) {
    Joystick& stick = Get<Joystick>("Canvas/Stick");
    // The base is centred at (200, 200) with a radius of 100 pixels (a 1280 × 720 screen).
    world.input().TouchBegin(0, {250, 200});
    world.input().PointerDown(0, {250, 200});
    world.Step();
    // (250 - 200) / 100 = 0.5. input() gives the value before snapping, while Horizontal() applies
    // snapX and turns it into 1.
    EXPECT_FLOAT_EQ(stick.input().x, 0.5f);
    EXPECT_FLOAT_EQ(stick.Horizontal(), 1.0f);  // snapped
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    // The handle follows the finger's real offset, not the snapped value.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Stick/Handle").anchoredPosition.x, 50.0f);

    world.input().PointerMove(0, {230, 290});
    world.Step();
    // (30, 90) is about 18 degrees from up, so the sideways part is dropped. The vertical part
    // stays 0.9 because snapY is off.
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);  // within 22.5 degrees of up
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.9f);

    world.input().PointerMove(0, {205, 202});  // inside the dead zone
    world.Step();
    // (5, 2) / 100 has a length of about 0.05, under the dead zone of 0.1.
    EXPECT_EQ(stick.Direction(), glm::vec2(0, 0));

    // Far outside the base, yet the stick keeps the finger that pressed it. Both the input and the
    // handle stop at the rim, 100 pixels out.
    world.input().PointerMove(0, {600, 200});
    world.Step();
    EXPECT_FLOAT_EQ(stick.input().x, 1.0f);
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Stick/Handle").anchoredPosition.x, 100.0f);
    world.input().PointerUp(0, {600, 200});
    world.Step();
    // Letting go must reset the handle as well as the input, or the stick would look held.
    EXPECT_EQ(stick.input(), glm::vec2(0, 0));
    EXPECT_EQ(Get<RectTransform>("Canvas/Stick/Handle").anchoredPosition, glm::vec2(0, 0));
}

TEST_F(Controls, TwoFingersWorkTwoWidgetsApart) {
    Joystick& stick = Get<Joystick>("Canvas/Stick");
    PointerProbe& pad = Get<PointerProbe>("Canvas/Pad");
    // 50 pixels above the stick's centre, which is 0.5; the second finger lands on the pad.
    world.input().PointerDown(0, {200, 250});
    world.input().PointerDown(1, {1000, 300});
    world.Step();
    world.input().PointerMove(1, {1100, 300});
    world.Step();
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.5f);  // the look finger did not move the stick
    world.input().PointerUp(0, {200, 250});
    world.Step();
    EXPECT_EQ(stick.input(), glm::vec2(0, 0));
    // Finger 0's release went to the stick alone, and finger 1 is still down, so the pad has no
    // "up" entry.
    const std::vector<std::string> expected = {"down 1 1000,300", "drag 1 1100,300"};
    EXPECT_EQ(pad.events, expected);
}

TEST_F(Controls, HidingAHeldJoystickRecentresIt) {
    Joystick& stick = Get<Joystick>("Canvas/Stick");
    world.input().PointerDown(0, {200, 290});
    world.Step();
    // Makes sure the stick was really held; otherwise the zero below would prove nothing.
    ASSERT_GT(stick.Vertical(), 0.5f);
    stick.gameObject().SetActive(false);
    // Checked without a Step: a character must not keep walking on input from a hidden stick.
    EXPECT_EQ(stick.input(), glm::vec2(0, 0));
}

TEST_F(Controls, VerticalLayoutStacksActiveChildrenInSiblingOrder) {
    // Y grows upwards, so max.y is the top edge.
    const auto top = [&](const char* path) { return Get<RectTransform>(path).ScreenRect().max.y; };
    // The list's top edge is the screen's top, 720.
    EXPECT_FLOAT_EQ(top("Canvas/List/A"), 700.0f);
    // 700 less A's height of 30 and the gap of 10. C follows at 660 - 50 - 10 = 600, so the
    // inactive child between them takes neither room nor a gap.
    EXPECT_FLOAT_EQ(top("Canvas/List/B"), 660.0f);
    EXPECT_FLOAT_EQ(top("Canvas/List/C"), 600.0f);
    // The rows fill the list's width less its padding, 300 - 5 - 5, not the 100 they ask for.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/List/A").ScreenRect().size().x, 290.0f);

    // The newest notification goes first and lands on top in the next frame.
    Get<RectTransform>("Canvas/List/C").transform().SetAsFirstSibling();
    world.Step();
    EXPECT_FLOAT_EQ(top("Canvas/List/C"), 700.0f);
    // C is 40 high, so A starts at 700 - 40 - 10 = 650.
    EXPECT_FLOAT_EQ(top("Canvas/List/A"), 650.0f);
    EXPECT_FLOAT_EQ(top("Canvas/List/B"), 610.0f);

    world.FindIncludingInactive("Canvas/List/Hidden")->SetActive(true);
    world.Step();
    // Once active, it takes its place among the siblings, after B now that C has moved up: 610 -
    // 50 - 10 = 550.
    EXPECT_FLOAT_EQ(top("Canvas/List/Hidden"), 550.0f);

    // A field set directly and a child's new height are seen in the next frame as well.
    Get<VerticalLayoutGroup>("Canvas/List").spacing = 0;
    Get<RectTransform>("Canvas/List/C").sizeDelta.y = 10;
    world.Step();
    // C is now 10 high and there is no gap: 700 - 10 = 690, then 30 for A and 50 for B.
    EXPECT_FLOAT_EQ(top("Canvas/List/A"), 690.0f);
    EXPECT_FLOAT_EQ(top("Canvas/List/B"), 660.0f);
    EXPECT_FLOAT_EQ(top("Canvas/List/Hidden"), 610.0f);
}
