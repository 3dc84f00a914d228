// The GL renderer in process, on SDL's offscreen video driver (EGL with Mesa's software GL, no display
// server): small scenes drawn into a 64 x 64 window whose pixels are read back.
#include "engine/backend/gl/GlRenderer.h"

#include "engine/backend/gl/GlFunctions.h"
#include "engine/backend/gl/GlTextCache.h"
#include "engine/backend/gl/GlTextures.h"
#include "engine/backend/sdl/PngWriter.h"
#include "engine/backend/sdl/SdlWindow.h"
#include "engine/backend/ttf/TtfFontMetrics.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "native-texture-loader/native_texture_loader.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Under the leak checker: what the GL driver keeps until the process ends is its own.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this text one pattern per line and drops a leak when a module or
    // function name in its allocation stack contains the pattern.
    return "leak:libEGL_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libglapi.so\nleak:libdbus-1.so\n";
}

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Window side in pixels. The scenes split it at 32, so the samples at 16 and 48 lie in the middle
// of each half, well clear of the edges.
constexpr int Size = 64;

// Colour channels from 0 to 255; alpha is left out because the checks look only at what the window
// shows.
struct Rgb {
    int r, g, b;
};

// Gives each test a fresh app, window and renderer on top of one SDL start shared by them all. A
// test builds its scene with LoadScene, steps a frame to have it drawn, then reads pixels back
// through the renderer.
class GlRendererTest : public ::testing::Test {
protected:
    // SDL and one context stay up for the whole program, so the GL driver is never unloaded in between.
    static void SetUpTestSuite()
    {
        // SDL picks its video driver in SDL_Init, so the variable has to be set first; the 1
        // replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) != 0) {
            // Kept in a static, since no test object exists yet; SetUp turns it into a skip for
            // each test.
            _sdlError = SDL_GetError();
            return;
        }
        // Made once and never deleted. The static pointer still reaches it at exit, so it does not
        // count as a leak.
        if (!_keeper)
            _keeper = new engine::sdl::SdlWindow("keeper", 16, 16);
    }

    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, so it has to cope with
        // app and window being null.
        if (!_sdlError.empty())
            GTEST_SKIP() << "SDL's offscreen video driver did not start: " << _sdlError;
        engine::testing::HeadlessApp::Options options;
        // The engine's screen matches the window, so a canvas laid out over the whole screen
        // covers the same 64 x 64 pixels that are read back.
        options.screenWidth = Size;
        options.screenHeight = Size;
        app = std::make_unique<engine::testing::HeadlessApp>(options);
        window = std::make_unique<engine::sdl::SdlWindow>("test", Size, Size);
        if (!window->valid())
            GTEST_SKIP() << "no GL context on the offscreen driver: " << window->error();
        engine::Render::SetWindowSize(Size, Size);
        // The GL entry points are looked up through SDL, so this has to follow the creation of the
        // window and its context. The cast only adapts the function pointer's type.
        auto created = engine::gl::GlRenderer::Create(
            reinterpret_cast<engine::gl::GlRenderer::Lookup>(SDL_GL_GetProcAddress));
        ASSERT_TRUE(created);
        // The raw pointer is taken before the move empties created. Render owns the renderer from
        // then on.
        renderer = created.get();
        engine::Render::SetBackend(std::move(created));
    }

    void TearDown() override
    {
        // Runs after every test, also those that never touched the native library, and comes first
        // so that the engine and the GL context are still there.
        NtlShutdown();
        app.reset(); // the render back end goes with the engine, while the context is still current
        window.reset();
    }

    // Rows run from the bottom up with four bytes a pixel, so (48, 8) starts at byte (8 * 64 + 48)
    // * 4 = 2240. Each call reads the whole window again, so it shows the latest frame; x and y
    // must lie within 0 to 63, as nothing checks them.
    Rgb Pixel(int x, int y) const
    {
        const auto pixels = renderer->ReadWindowPixels();
        const size_t at = (static_cast<size_t>(y) * Size + static_cast<size_t>(x)) * 4;
        return { pixels[at], pixels[at + 1], pixels[at + 2] };
    }

    void ExpectPixel(int x, int y, Rgb expected) const
    {
        const Rgb seen = Pixel(x, y);
        // Allows for rounding in the blending and in 8-bit storage: half of 255 is 127.5, which
        // may be stored as 127 or 128.
        constexpr int Tolerance = 3;
        // These checks don't stop the test, so one run reports every channel and every point that
        // is off.
        EXPECT_NEAR(seen.r, expected.r, Tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(seen.g, expected.g, Tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(seen.b, expected.b, Tolerance) << "at " << x << "," << y;
    }

    // Adds an image that covers its canvas. Callers change it further through the reference; the
    // object itself belongs to the scene.
    static engine::Image& FullScreenImage(engine::Canvas& canvas, const Color& color)
    {
        engine::Image& image = engine::Factory::CreateImage(canvas.transform(), "Image", { 0.0f, 0.0f });
        auto& rect = static_cast<engine::RectTransform&>(image.transform());
        // Anchors at the parent's two corners with no extra size make the rectangle equal to the
        // parent's, whatever size that is.
        rect.setAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
        rect.setSizeDelta({ 0.0f, 0.0f });
        image.setColor(color);
        return image;
    }

    std::unique_ptr<engine::testing::HeadlessApp> app;
    std::unique_ptr<engine::sdl::SdlWindow> window;
    // Borrowed from Render; not to be used once TearDown has reset the app.
    engine::gl::GlRenderer* renderer { nullptr };

private:
    static inline std::string _sdlError;
    static inline engine::sdl::SdlWindow* _keeper { nullptr };
};

TEST_F(GlRendererTest, FillsImagesFromTheirStartSideAndRadiallyFromTheTopClockwise)
{
    struct Case {
        const char* name;
        engine::FillDirection direction;
        // For the straight fills, 0 starts at the left or the bottom and 1 at the opposite side.
        int32_t start;
        float amount;
        // Window points, with y counted from the bottom, that must be red; those in empty must
        // have stayed black.
        std::vector<std::pair<int, int>> filled;
        std::vector<std::pair<int, int>> empty;
    };
    const Case cases[] = {
        { "left half", engine::FillDirection::Horizontal, 0, 0.5f, { { 16, 32 } }, { { 48, 32 } } },
        { "right half", engine::FillDirection::Horizontal, 1, 0.5f, { { 48, 32 } }, { { 16, 32 } } },
        { "bottom quarter", engine::FillDirection::Vertical, 0, 0.25f, { { 32, 8 } },
            { { 32, 24 }, { 32, 56 } } },
        { "top-right quarter", engine::FillDirection::Radial360, 0, 0.25f, { { 48, 48 } },
            { { 16, 48 }, { 48, 16 }, { 16, 16 } } },
        { "three quarters", engine::FillDirection::Radial360, 0, 0.75f,
            { { 48, 48 }, { 48, 16 }, { 16, 16 } }, { { 16, 48 } } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets its own scene, so nothing filled by the case before can colour the points
        // that should be empty.
        app->LoadScene([&test](engine::Scene&) {
            engine::Canvas& canvas = engine::Factory::CreateCanvas();
            engine::Image& image = FullScreenImage(canvas, Color::Red());
            image.setMode(engine::ImageMode::Filled);
            image.setFillDirection(test.direction);
            image.setFillStart(test.start);
            image.setFillAmount(test.amount);
        });
        // Nothing reaches the window until a frame has run, so the pixels are read only after
        // this.
        app->StepFrame();
        for (auto [x, y] : test.filled)
            ExpectPixel(x, y, { 255, 0, 0 });
        for (auto [x, y] : test.empty)
            ExpectPixel(x, y, { 0, 0, 0 });
    }
}

// Three overlapping quads whose blended colour depends on the order they are drawn in, so a single
// pixel in the middle tells whether the order was right.
TEST_F(GlRendererTest, DrawsTransparentRenderersBackToFrontAfterTheOpaqueOnes)
{
    app->LoadScene([](engine::Scene& scene) {
        auto quad = [&scene](const char* name, float z, const Color& color, engine::Shader shader) {
            engine::SceneObject& object = scene.CreateObject(name);
            object.transform().setPosition(Vec3 { 0.0f, 0.0f, z });
            auto& meshRenderer = object.AddComponent<engine::MeshRenderer>();
            meshRenderer.setMesh(engine::Mesh::Quad());
            // Each quad has a material of its own; with a shared one, the last colour set would
            // apply to all three.
            auto material = std::make_shared<engine::Material>(shader);
            material->setColor(color);
            meshRenderer.setMaterial(material);
        };
        // Created nearest first, so drawing in creation order would put the far one on top.
        quad("Near", -1.0f, Color { 1.0f, 0.0f, 0.0f, 0.5f }, engine::Shader::UnlitTransparent);
        quad("Far", 0.0f, Color { 0.0f, 0.0f, 1.0f, 0.5f }, engine::Shader::UnlitTransparent);
        // Created last although it has to be drawn first: the half-transparent quads can blend
        // with the green only if it is already there.
        quad("Opaque Behind", 1.0f, Color { 0.0f, 1.0f, 0.0f, 1.0f }, engine::Shader::Unlit);
        engine::SceneObject& eye = scene.CreateObject("Camera");
        // Looking along +z from -3, the camera has the quads at distances 2, 3 and 4, so the red
        // one is nearest and the green one farthest.
        eye.transform().setPosition(Vec3 { 0.0f, 0.0f, -3.0f });
        eye.AddComponent<engine::Camera>().setBackgroundColor(Color::Black());
    });
    // Worked through: green is (0, 255, 0), half blue makes it (0, 128, 128), half red then (128,
    // 64, 64). With red blended before blue the result would be (64, 64, 128), far outside the
    // tolerance.
    app->StepFrame();
    // Green, then blue at half over it, then red at half over that.
    ExpectPixel(32, 32, { 128, 64, 64 });
}

// The camera and the image share one texture, and a single frame must be enough: the camera has to
// fill the texture before the canvas that shows it is drawn.
TEST_F(GlRendererTest, ACameraDrawsIntoItsRenderTextureThatARawImageShows)
{
    app->LoadScene([](engine::Scene& scene) {
        auto target = engine::RenderTexture::Create(32, 32, 16);
        engine::SceneObject& eye = scene.CreateObject("Camera");
        auto& camera = eye.AddComponent<engine::Camera>();
        // With a target set, the camera's background goes into the texture and not the window,
        // which is why the right half is expected to stay black.
        camera.setTarget(target);
        // The scene has nothing else for the camera to see, so the background colour fills the
        // whole texture.
        camera.setBackgroundColor(Color { 0.0f, 1.0f, 0.0f, 1.0f });
        engine::Canvas& canvas = engine::Factory::CreateCanvas();
        engine::SceneObject& view = engine::CreateUiObject("View", &canvas.transform());
        auto& rect = static_cast<engine::RectTransform&>(view.transform());
        // The view takes the left half of the canvas, x from 0 to 32, so 16 falls inside it and 48
        // outside.
        rect.setAnchors({ 0.0f, 0.0f }, { 0.5f, 1.0f });
        rect.setSizeDelta({ 0.0f, 0.0f });
        view.AddComponent<engine::RawImage>().setTexture(target);
    });
    app->StepFrame();
    ExpectPixel(16, 32, { 0, 255, 0 });
    ExpectPixel(48, 32, { 0, 0, 0 });
}

// Runs the same mask and image on both kinds of canvas. The mask's right edge falls on the
// window's middle column each time, so the same two points serve for both.
TEST_F(GlRendererTest, MasksClipOnScreenAndOnWorldSpaceCanvases)
{
    for (const bool world : { false, true }) {
        SCOPED_TRACE(world ? "world-space canvas" : "screen-space canvas");
        app->LoadScene([world](engine::Scene& scene) {
            engine::Canvas& canvas = engine::Factory::CreateCanvas();
            if (world) {
                engine::SceneObject& eye = scene.CreateObject("Camera");
                auto& camera = eye.AddComponent<engine::Camera>();
                // At distance 3 a 60 degree view is 2 * 3 * tan(30) = 3.46 units high, and as wide
                // in a square window. The 4 x 4 canvas therefore fills the view, and its centre
                // line lands on x = 32.
                camera.setFovY(60.0f);
                camera.setBackgroundColor(Color { 0.0f, 0.0f, 0.0f, 1.0f });
                canvas.setSpace(engine::CanvasSpace::World);
                auto& rect = static_cast<engine::RectTransform&>(canvas.transform());
                rect.setSizeDelta({ 4.0f, 4.0f });
                rect.setPosition({ 0.0f, 0.0f, 3.0f });
            }
            // The mask covers the canvas's left half; the red image under it covers the whole canvas.
            engine::SceneObject& maskObject = engine::CreateUiObject("Mask", &canvas.transform());
            auto& maskRect = static_cast<engine::RectTransform&>(maskObject.transform());
            maskRect.setAnchors({ 0.0f, 0.0f }, { 0.5f, 1.0f });
            maskRect.setSizeDelta({ 0.0f, 0.0f });
            // The mask only clips and paints nothing itself, so red on the left can come only from
            // the image.
            maskObject.AddComponent<engine::Mask>().setDrawsGraphic(false);
            engine::Image& image
                = engine::Factory::CreateImage(maskObject.transform(), "Red", { 0.0f, 0.0f });
            auto& imageRect = static_cast<engine::RectTransform&>(image.transform());
            // Anchors are fractions of the parent, here the mask with half the canvas's width. A
            // right anchor of 2 makes the image twice as wide as the mask: 64 pixels over a mask
            // of 32 on the screen canvas.
            imageRect.setAnchors({ 0.0f, 0.0f }, { 2.0f, 1.0f });
            imageRect.setSizeDelta({ 0.0f, 0.0f });
            image.setColor(Color::Red());
        });
        app->StepFrame();
        // Six pixels to each side of the mask's edge: close enough to notice a misplaced clip, yet
        // clear of the edge itself. The right point would be red without clipping, as the image
        // reaches over it.
        ExpectPixel(Size / 2 - 6, Size / 2, { 255, 0, 0 });
        ExpectPixel(Size / 2 + 6, Size / 2, { 0, 0, 0 });
    }
}

// Draws a single T, finds the box around its bright pixels, then checks which half of the window
// the box lies in and which end of the letter is the wide one.
TEST_F(GlRendererTest, LabelsStandUprightWhereTheirAlignmentPutsThem)
{
    // The metrics are global to the engine, so they are installed before a label exists and reset
    // at the end for the tests that follow.
    engine::SetFontMetrics(std::make_shared<engine::TtfFontMetrics>());
    struct Case {
        const char* name;
        engine::Alignment alignment;
        bool left;
        bool top;
    };
    const Case cases[] = {
        { "upper left", engine::Alignment::UpperLeft, true, true },
        { "lower right", engine::Alignment::LowerRight, false, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        app->LoadScene([&test](engine::Scene&) {
            engine::Canvas& canvas = engine::Factory::CreateCanvas();
            engine::Text& label = engine::Factory::CreateText(canvas.transform(), "Label", "T", 28.0f);
            auto& rect = static_cast<engine::RectTransform&>(label.transform());
            rect.setAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
            rect.setSizeDelta({ 0.0f, 0.0f });
            label.setColor(Color::White());
            label.setAlignment(test.alignment);
        });
        app->StepFrame();
        // The glyph's bright pixels: where they are, and that the T's bar is at its top.
        int minX = Size, maxX = -1, minY = Size, maxY = -1;
        // The box starts inside out, so the first bright pixel sets all four sides. If none is
        // found, maxX stays -1, which the assertion below catches.
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                // White text on black has equal channels, so red alone will do. The threshold
                // leaves out the dim pixels of smoothed edges.
                if (Pixel(x, y).r > 160) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_GE(maxX, 0) << "nothing drawn";
        // Compares the box's middle with the window's: on the left its x is below 32. In the next
        // check a label at the top has a y of 32 or more, as y grows upwards.
        EXPECT_EQ((minX + maxX) / 2 < Size / 2, test.left);
        EXPECT_EQ((minY + maxY) / 2 >= Size / 2, test.top);
        int topRow = 0;
        int bottomRow = 0;
        for (int x = minX; x <= maxX; ++x) {
            // Counts bright pixels one row inside the box at each end, away from the outermost
            // rows, which smoothing may leave patchy.
            topRow += Pixel(x, maxY - 1).r > 160 ? 1 : 0;
            bottomRow += Pixel(x, minY + 1).r > 160 ? 1 : 0;
        }
        // A bar 16 pixels wide over a stem of 4 passes with 16 > 12; upside down, the same letter
        // would give 4 > 48 and fail.
        EXPECT_GT(topRow, 3 * bottomRow) << "the T is upside down";
    }
    engine::ResetFontMetrics();
}

// Asks a text cache of its own for each label's image at several scales and compares the image's
// width with what SDL_ttf measures for the same text at the scaled font size.
TEST_F(GlRendererTest, ALabelsImageHoldsEveryGlyphAtEveryPixelScale)
{
    // The layout measures at the label's size; the glyphs are drawn at the scaled size, whose hinted
    // advances add up to more than the measured width times the scale for some texts and scales.
    engine::SetFontMetrics(std::make_shared<engine::TtfFontMetrics>());
    // A function table, textures and cache separate from the renderer's, on the same context. As
    // locals they are destroyed in reverse order when the body ends, before TearDown closes the
    // window.
    engine::gl::GlFunctions gl;
    ASSERT_TRUE(gl.Load(reinterpret_cast<engine::gl::GlFunctions::Lookup>(SDL_GL_GetProcAddress)));
    engine::gl::GlTextures textures(gl);
    engine::gl::GlTextCache cache(gl, textures);
    // The probe fonts below are opened with SDL_ttf directly, which needs the library started;
    // this test doesn't start it itself.
    ASSERT_TRUE(TTF_WasInit());
    const char* const texts[] = { "Всё, что умеет приложение", "iiiiiiiiiiiiiiiiiiii", "Результат (2 из 2)" };
    const float scales[] = { 1.0f, 1.5f, 2.0f, 2.5f, 3.0f };
    constexpr float FontSize = 16.0f;
    std::vector<engine::Ref<engine::Text>> labels;
    app->LoadScene([&](engine::Scene&) {
        engine::Canvas& canvas = engine::Factory::CreateCanvas();
        for (const char* text : texts) {
            engine::Text& label = engine::Factory::CreateText(canvas.transform(), text, text, FontSize);
            // Wide enough to keep each text on one line, since TTF_SizeUTF8 measures a single
            // line.
            static_cast<engine::RectTransform&>(label.transform()).setSizeDelta({ 2000.0f, 100.0f });
            label.setAlignment(engine::Alignment::UpperLeft);
            labels.emplace_back(label);
        }
    });
    app->StepFrame();
    for (const float scale : scales) {
        // The scales give 16, 24, 32, 40 and 48 pixels.
        const int pixels = static_cast<int>(std::lround(FontSize * scale));
        // Opened at the drawn size, not the label's own, so that its widths include the hinting at
        // that size. One probe serves all the labels of a scale and is closed after them.
        TTF_Font* probe = TTF_OpenFont(engine::TtfFontMetrics::DejaVuSans().regular.c_str(), pixels);
        ASSERT_TRUE(probe);
        for (const auto& label : labels) {
            const std::string& text = label->text();
            SCOPED_TRACE(text + " at " + std::to_string(scale));
            const engine::gl::LabelImage* image = cache.Prepare(*label, scale);
            ASSERT_TRUE(image);
            int drawnWidth = 0;
            int drawnHeight = 0;
            ASSERT_EQ(TTF_SizeUTF8(probe, text.c_str(), &drawnWidth, &drawnHeight), 0);
            // The image's rectangle is in the label's units, so the scale turns its width into
            // pixels; half a pixel is allowed for rounding. At scale 2.5, text 300 pixels wide
            // needs a rectangle of at least 299.5 / 2.5 = 119.8.
            EXPECT_GE(image->localRect.width * scale + 0.5f, static_cast<float>(drawnWidth));
        }
        TTF_CloseFont(probe);
    }
    engine::ResetFontMetrics();
}

// Follows a picture from a file through the library's worker and its render event to a GL texture,
// which the engine then wraps and shows.
TEST_F(GlRendererTest, TheNativeLibrarysRenderEventMakesARealTexture)
{
    // A 2 x 2 picture, magenta everywhere, written as a PNG the library decodes on its worker.
    const std::vector<uint8_t> magenta { 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255,
        255 };
    // Has to outlive the decoding, since the worker reads the file after EnqueueFile has returned.
    const testsupport::TempDir dir;
    const auto file = dir.path() / "magenta.png";
    std::string error;
    ASSERT_TRUE(engine::sdl::WritePng(file, magenta, 2, 2, error)) << error;
    const int32_t request = EnqueueFile(file.c_str(), 0, 0);
    ASSERT_GT(request, 0);
    // Each frame issues the upload; it succeeds once the worker has decoded the picture.
    testsupport::PumpFor(
        "the native library's upload of magenta.png", [this] { app->StepFrame(); },
        [request] {
            engine::RenderEvents::Issue(GetRenderEventFunc(), request);
            return IsRequestDone(request) == 1;
        });
    // The texture's name and size are read while the request still exists; only the name is needed
    // after that.
    const int32_t name = GetRequestTexId(request);
    ASSERT_GT(name, 0);
    EXPECT_EQ(GetRequestWidth(request), 2);
    EXPECT_EQ(GetRequestHeight(request), 2);
    // Ends the request but not its texture, which is drawn below and deleted by an event of its
    // own.
    FreeRequest(request);

    auto texture = engine::Texture::WrapExternal(
        static_cast<uint32_t>(name), 2, 2, engine::TextureFormat::RGBA8, engine::Mipmaps::No, false);
    app->LoadScene([texture](engine::Scene&) {
        engine::Canvas& canvas = engine::Factory::CreateCanvas();
        engine::SceneObject& view = engine::CreateUiObject("View", &canvas.transform());
        auto& rect = static_cast<engine::RectTransform&>(view.transform());
        rect.setAnchors({ 0.0f, 0.0f }, { 1.0f, 1.0f });
        rect.setSizeDelta({ 0.0f, 0.0f });
        view.AddComponent<engine::RawImage>().setTexture(texture);
    });
    app->StepFrame();
    // All four source pixels are the same colour, so neither filtering nor row order can change
    // the result.
    ExpectPixel(32, 32, { 255, 0, 255 });
    // This event takes the texture's name, not the request's number. The frame after it lets the
    // event be carried out while the context still exists.
    engine::RenderEvents::Issue(GetDeleteTextureFunc(), name);
    app->StepFrame();
}

} // namespace
