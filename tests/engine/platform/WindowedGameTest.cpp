// The whole device path: a scene drawn through its cameras and canvases into a screenshot,
// SDL mouse and touch events reaching widgets, cameras switching, a lost GL context.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fstream>

#include "engine/Application.h"
#include "engine/Register.h"
#include "engine/platform/Bitmap.h"
#include "engine/platform/WindowedGame.h"
#include "engine/testing/Testing.h"
#include "engine/ui/PointerEvents.h"
#include "tests/engine/platform/GlTestWindow.h"

namespace platformtest {

// Counts the clicks its button sends it.
class Clicks : public engine::Component {
    // The scene names this class "platformtest.Clicks", with a dot, and the button finds Count
    // through the Reflect defined below the classes.
    FACILITY_COMPONENT(Clicks, engine::Component)
public:
    // Grows for the life of the component, so the tests compare totals and not clicks per frame.
    int count = 0;
    void Count() { ++count; }
};

// Writes down every pointer event its widget gets, in order.
class PointerLog : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
    FACILITY_COMPONENT(PointerLog, engine::Component)
public:
    // Copies the parts of an event that the tests compare, so that the log can be read after the
    // frames that delivered them.
    struct Entry {
        std::string what;
        int pointerId;
        glm::vec2 position;
    };
    std::vector<Entry> entries;
    void OnPointerDown(const engine::PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(const engine::PointerEventData& e) override { Add("up", e); }
    void OnBeginDrag(const engine::PointerEventData& e) override { Add("begin", e); }
    void OnDrag(const engine::PointerEventData& e) override { Add("drag", e); }
    void OnEndDrag(const engine::PointerEventData& e) override { Add("end", e); }

private:
    // The five handlers all append to one list here, which keeps the order between different kinds
    // of event and not just within one kind.
    void Add(const char* what, const engine::PointerEventData& e) {
        entries.push_back({what, e.pointerId, e.position});
    }
};

// Makes Count callable by name. The button's onClick entry in kScene holds the strings "Counter"
// and "Count", so renaming the method here alone would break the click test.
void Clicks::Reflect(engine::Reflector<Clicks>& r) {
    r.Method("Count", &Clicks::Count);
}
void PointerLog::Reflect(engine::Reflector<PointerLog>&) {}

}  // namespace platformtest

// Both classes are registered so that a scene can create them from their type names.
FACILITY_REGISTER_IN_PROGRAM(platformtest::Clicks)
FACILITY_REGISTER_IN_PROGRAM(platformtest::PointerLog)

namespace engine {
namespace {

// Equal to the canvas's referenceResolution, so one canvas unit is one window pixel, and the pixel
// positions in the tests can be worked out from the rectangles in kScene.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Two unlit cubes (red left, green right) before a dark blue background, a Cyrillic label at
// the bottom left, a yellow button at the top right and a grey touch pad at the bottom right.
// A second camera, off, would show red.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -5], "components": [
    {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0.5, 1]}]},
  {"name": "CutSceneCamera", "active": false, "position": [0, 0, -5], "components": [
    {"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.5, 0, 0, 1], "depth": 1}]},
  {"name": "Red", "position": [-1.5, 0, 0], "components": [
    {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "materials/Red.json"}]},
  {"name": "Green", "position": [1.5, 0, 0], "components": [
    {"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "material": "materials/Green.json"}]},
  {"name": "Counter", "components": [{"type": "platformtest.Clicks"}]},
  {"name": "Canvas", "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "referenceResolution": [320, 240]}],
   "children": [
    {"name": "Label", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [10, 10], "sizeDelta": [200, 40]},
      {"type": "Text", "text": "Привет", "fontSize": 28, "color": [1, 1, 1, 1]}]},
    {"name": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-10, -10], "sizeDelta": [80, 40]},
      {"type": "Image", "color": [1, 1, 0, 1]},
      {"type": "Button", "onClick": [{"target": "Counter", "method": "Count"}]}]},
    {"name": "Pad", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
       "anchoredPosition": [-10, 10], "sizeDelta": [100, 60]},
      {"type": "Image", "color": [0.5, 0.5, 0.5, 1]},
      {"type": "platformtest.PointerLog"}]}]}
]})";

// Leaves alpha out; the defaulted comparison lets one EXPECT_EQ check a whole pixel.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Counts x and y from the top left: the button, anchored to the top of the canvas, is found at y
// 30.
Rgb At(const Bitmap& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2]};
}

// Builds a content folder, a world on that folder and a game on that world's runtime, in this
// order, since each needs the one before it. A failed assertion in SetUp skips the test body but
// not TearDown, which copes with a game that was never made.
class WindowedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::GlTestWindow::PrepareEnvironment();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        content = std::filesystem::temp_directory_path() /
                  ("facility-windowed-" + std::to_string(::getpid()));
        std::filesystem::create_directories(content / "materials");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the world is built on the folder.
        std::ofstream(content / "materials" / "Red.json")
            << R"({"shader": "Unlit/Color", "color": [1, 0, 0, 1]})";
        std::ofstream(content / "materials" / "Green.json")
            << R"({"shader": "Unlit/Color", "color": [0, 1, 0, 1]})";
        world = std::make_unique<testing::World>(content);
        ASSERT_TRUE(world->LoadScene(kScene)) << ::testing::PrintToString(world->log().Texts());
        WindowedOptions options;
        options.window.width = kWidth;
        options.window.height = kHeight;
        options.window.hidden = true;
        options.window.vsync = false;
        options.window.resizable = false;
        // The lost context test needs its frames to add up to more than a second of game time,
        // however fast the machine runs them.
        options.fixedFrameTime = true;
        options.mute = true;
        std::string error;
        game = WindowedGame::Open(world->runtime(), options, error);
        ASSERT_TRUE(game) << error;
        // On a high-density display the drawable can be larger than the window. The tests use the
        // same numbers for event positions and for pixels, so the two sizes must agree.
        ASSERT_EQ(game->window().DrawableSize(), glm::ivec2(kWidth, kHeight));
    }

    void TearDown() override {
        // The game was opened on the world's runtime and has to go before it; the folder goes
        // last, when neither is left to use it.
        game.reset();
        world.reset();
        std::filesystem::remove_all(content);
    }

    // Takes a picture of the next frame and reads it back from disk. Each call therefore moves the
    // game on by one frame, and a picture that cannot be read fails the test and comes back empty.
    Bitmap Screenshot() {
        const auto file = world->scratch() / "shot.png";
        // This only asks for the picture; the file is written during the RunFrame that follows, so
        // it must not be read before that.
        game->RequestScreenshot(file);
        game->RunFrame();
        std::string error;
        auto image = LoadBitmapFile(file, error);
        EXPECT_TRUE(image) << error;
        // For looking at the result by eye: names an existing folder to copy the picture into.
        // Later pictures replace earlier ones, so the last one taken stays.
        if (const char* dump = std::getenv("FACILITY_DUMP_PNG"))
            std::filesystem::copy_file(file, std::filesystem::path(dump) / "windowed-scene.png",
                                       std::filesystem::copy_options::overwrite_existing);
        return image ? *image : Bitmap();
    }

    // Pushes an SDL event as the window system would deliver it.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // SDL_Event is a union, so only the member that belongs to the type is filled in: motion for a
    // move, button for a press or a release.
    static void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // Window points, top left, as SDL reports them.
    static void PushFinger(Uint32 type, SDL_FingerID id, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        // SDL gives finger positions as fractions of the window: x 220 of 320 becomes 0.6875.
        e.tfinger.x = static_cast<float>(x) / kWidth;
        e.tfinger.y = static_cast<float>(y) / kHeight;
        Push(e);
    }

    std::filesystem::path content;
    std::unique_ptr<testing::World> world;
    std::unique_ptr<WindowedGame> game;
};

TEST_F(WindowedGameTest, SceneWithCubesLabelAndButtonDrawsTheExpectedPixels) {
    const Bitmap image = Screenshot();
    // Checked before any pixel is read, since the positions below only make sense in a picture of
    // this size.
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Columns 91 and 229 lie 69 pixels to either side of the centre column 160, as the cubes lie
    // at x -1.5 and 1.5.
    EXPECT_EQ(At(image, 91, 120), (Rgb{255, 0, 0})) << "red cube, left";
    EXPECT_EQ(At(image, 229, 120), (Rgb{0, 255, 0})) << "green cube, right";
    // The camera's blue of 0.5 is 127.5 of 255 and is stored as 128.
    EXPECT_EQ(At(image, 160, 120), (Rgb{0, 0, 128})) << "background";
    // The button is 80 x 40 and sits 10 in from the top right corner, so it covers x 230..310 and
    // y 10..50. This is its centre, and x 225 below is just outside.
    EXPECT_EQ(At(image, 270, 30), (Rgb{255, 255, 0})) << "button, top right";
    EXPECT_EQ(At(image, 225, 30), (Rgb{0, 0, 128})) << "left of the button";
    EXPECT_EQ(At(image, 260, 200), (Rgb{128, 128, 128})) << "touch pad, bottom right";

    // The label (10..210 x 190..230) has white ink, and only there.
    int ink = 0, stray = 0;
    for (int y = 150; y < kHeight; ++y)
        for (int x = 0; x < 215; ++x) {
            // The threshold of 200 leaves out the pad's grey of 128 and the dim edges of the
            // letters, so only solid white counts.
            const Rgb p = At(image, x, y);
            const bool white = p.r > 200 && p.g > 200 && p.b > 200;
            (y >= 190 && y < 232 && x >= 10 ? ink : stray) += white ? 1 : 0;
        }
    // An undrawn label would give no ink at all; a few stray dots are not enough to pass either.
    EXPECT_GT(ink, 150);
    EXPECT_EQ(stray, 0);
}

TEST_F(WindowedGameTest, MousePressOnTheButtonClicksItExactlyOnce) {
    const auto* counter = world->Find("Counter")->GetComponent<platformtest::Clicks>();
    game->RunFrame();
    PushMouse(SDL_MOUSEMOTION, 270, 30);
    PushMouse(SDL_MOUSEBUTTONDOWN, 270, 30);
    // The move and the press are handled in the same frame, in the order they were pushed.
    game->RunFrame();
    EXPECT_EQ(counter->count, 0) << "no click before the release";
    PushMouse(SDL_MOUSEBUTTONUP, 270, 30);
    game->RunFrame();
    // One frame more than the release needs, to show that the click is not sent again.
    game->RunFrame();
    EXPECT_EQ(counter->count, 1);

    // A press beside the button and a release on it is no click.
    PushMouse(SDL_MOUSEBUTTONDOWN, 200, 30);
    // The press at x 200 is 30 points left of the button's edge at 230. It gets a frame of its
    // own, so the release on the button is a separate step.
    game->RunFrame();
    PushMouse(SDL_MOUSEBUTTONUP, 270, 30);
    game->RunFrame();
    EXPECT_EQ(counter->count, 1);
}

TEST_F(WindowedGameTest, TouchDragOverAWidgetDeliversItsEventsInOrder) {
    const auto* log = world->Find("Canvas/Pad")->GetComponent<platformtest::PointerLog>();
    game->RunFrame();
    // The pad covers window x 210..310, y 170..230.
    PushFinger(SDL_FINGERDOWN, 77, 220, 200);
    game->RunFrame();
    // Four moves, to 240, 260, 280 and 300, with a frame each so that they are not merged into
    // one; all stay on the pad.
    for (int x = 240; x <= 300; x += 20) {
        PushFinger(SDL_FINGERMOTION, 77, x, 200);
        game->RunFrame();
    }
    PushFinger(SDL_FINGERUP, 77, 300, 200);
    game->RunFrame();

    std::vector<std::string> order;
    for (const auto& e : log->entries) {
        // SDL's finger id of 77 must not reach the widget.
        EXPECT_EQ(e.pointerId, 0) << "the first finger is pointer 0";
        // Runs of the same event are folded into one, so the four drags count once in the order;
        // their number is checked separately below.
        if (order.empty() || order.back() != e.what) order.push_back(e.what);
    }
    // The release is reported before the end of the drag.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "begin", "drag", "up", "end"}));
    float lastX = 0;
    int drags = 0;
    for (const auto& e : log->entries) {
        if (e.what != "drag") continue;
        EXPECT_GT(e.position.x, lastX) << "drags follow the finger";
        // The finger is 200 down from the top, which is 240 - 200 = 40 up from the bottom.
        EXPECT_FLOAT_EQ(e.position.y, kHeight - 200.0f) << "bottom-left origin";
        lastX = e.position.x;
        ++drags;
    }
    // One for each move: the first move gives a drag as well as the begin.
    EXPECT_EQ(drags, 4);
}

TEST_F(WindowedGameTest, OnlyCamerasOnActiveObjectsDraw) {
    struct Case {
        bool player;
        bool cutScene;
        Rgb background;
    };
    // The cut-scene camera starts switched off in kScene, so the lookup has to include inactive
    // objects.
    GameObject* player = world->FindIncludingInactive("Camera");
    GameObject* cutScene = world->FindIncludingInactive("CutSceneCamera");
    // With both cameras on, the cut-scene camera's red wins, as its depth of 1 puts it after the
    // main one. With neither on the frame is black, not the last picture drawn.
    for (const Case& c : {Case{true, false, {0, 0, 128}}, Case{false, true, {128, 0, 0}},
                          Case{true, true, {128, 0, 0}}, Case{false, false, {0, 0, 0}}}) {
        player->SetActive(c.player);
        cutScene->SetActive(c.cutScene);
        EXPECT_EQ(At(Screenshot(), 160, 120), c.background) << c.player << c.cutScene;
    }
}

TEST_F(WindowedGameTest, F12WritesAScreenshotIntoTheDataFolder) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // Only the scancode is set, so the key is recognised by its place on the keyboard and not by
    // its symbol.
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    Push(e);
    game->RunFrame();
    const auto folder = std::filesystem::path(Application::persistentDataPath()) / "screenshots";
    // Has to stop the test here, because iterating over a missing folder throws.
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string error;
        const auto image = LoadBitmapFile(entry.path(), error);
        ASSERT_TRUE(image) << error;
        EXPECT_EQ(At(*image, 91, 120), (Rgb{255, 0, 0}));
        ++pictures;
    }
    // One press gives one file. The count also relies on the folder holding no pictures when the
    // test starts.
    EXPECT_EQ(pictures, 1);
}

class ScreenshotRunTest : public WindowedGameTest {
protected:
    // A fresh game that runs `frames` frames and then writes `file`.
    int RunFor(int frames, const std::filesystem::path& file) {
        // The game made by SetUp is closed first, so that two games never share the runtime.
        game.reset();
        WindowedOptions options;
        options.window.width = kWidth;
        options.window.height = kHeight;
        options.window.hidden = true;
        options.window.vsync = false;
        options.fixedFrameTime = true;
        options.mute = true;
        options.frames = frames;
        options.screenshotPath = file;
        std::string error;
        game = WindowedGame::Open(world->runtime(), options, error);
        EXPECT_TRUE(game) << error;
        // The -1 tells a window that did not open from Run's own results, 0 for success and 1 for
        // a picture that could not be written.
        return game ? game->Run() : -1;
    }
};

TEST_F(ScreenshotRunTest, FramesThenAPictureOrAnErrorNamingThePath) {
    const uint64_t before = world->runtime().time().frameCount;
    // The test creates neither "deep" nor "folder", so the game has to make them itself.
    const auto file = world->scratch() / "deep" / "folder" / "shot.png";
    EXPECT_EQ(RunFor(3, file), 0);
    EXPECT_EQ(world->runtime().time().frameCount, before + 3);
    std::string error;
    const auto image = LoadBitmapFile(file, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(At(*image, 229, 120), (Rgb{0, 255, 0}));

    // A folder where the file should go cannot be written over.
    const auto blocked = world->scratch() / "blocked.png";
    std::filesystem::create_directories(blocked);
    EXPECT_EQ(RunFor(2, blocked), 1);
    bool named = false;
    // Other errors may be logged too; one line with both the path and the reason is enough.
    for (const std::string& line : world->log().Texts(LogLevel::Error))
        named = named || line.find(blocked.string() + ": cannot write") != std::string::npos;
    EXPECT_TRUE(named) << ::testing::PrintToString(world->log().Texts());
}

TEST_F(WindowedGameTest, LostContextKeepsTheGameRunningAndDrawingComesBack) {
    game->RunFrame();
    const uint64_t before = world->runtime().time().frameCount;
    game->SimulateContextLoss();
    // The loss is noticed while a frame runs, so Drawing is only asked after this one.
    game->RunFrame();
    EXPECT_FALSE(game->Drawing());
    EXPECT_TRUE(
        world->log().Contains("the GL context was lost; drawing stops until a new one is made"));
    // The game goes on; a new context is tried after a second.
    for (int i = 0; i < 70; ++i) game->RunFrame();
    // The frame that noticed the loss and the 70 after it all count, although some of them drew
    // nothing.
    EXPECT_EQ(world->runtime().time().frameCount, before + 71);
    EXPECT_TRUE(world->log().Contains("drawing again with a new GL context"));
    EXPECT_TRUE(game->Drawing());
    // A new context starts empty, so a red cube here shows that meshes and shaders were made again
    // as well.
    EXPECT_EQ(At(Screenshot(), 91, 120), (Rgb{255, 0, 0}));
}

}  // namespace
}  // namespace engine
