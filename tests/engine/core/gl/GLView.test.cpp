/*
 * Runs the GL view and its renderer on real OpenGL ES contexts without a window. The fixture makes
 * a headless surface and its context current; a test builds a view on it, calls layoutSubviews to
 * size the buffers, draws, swaps, and then asks GL itself, through attachment queries,
 * renderbuffer parameters and pixel reads, whether the renderer did what it reports. Layout has to
 * come before drawing, because the view's size is zero until then. The current context and its
 * bindings are shared state, and the query helpers change them as they go. Touch delivery, format
 * names and the choice of multisample method are checked alongside.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/core/gl/ZTGLView.h"
#include "engine/core/gl/ZTTouch.h"
#include "platform/gl/GLSurface.h"

namespace {

using Pixel = std::array<GLubyte, 4>;

// Half of the fixture surface's 640x960 pixels each way, so one point is two pixels and a mix-up
// of the two units shows up in the numbers.
constexpr CGRect kFrame{{0, 0}, {320, 480}};  // the game's view, in points
// Core ES 3.0 uses the same two values for its maximum and renderbuffer sample counts, so the
// queries also work where the driver multisamples without the Apple extension.
constexpr GLenum kMaxSamples = 0x8D57;         // GL_MAX_SAMPLES_APPLE
constexpr GLenum kRenderbufferSamples = 0x8CAB;  // GL_RENDERBUFFER_SAMPLES_APPLE

// The last headless surface to go terminates the EGL display, which unloads
// Mesa's driver; LeakSanitizer, which checks after that, can then no longer
// name (and so no longer suppress) what the driver's shader compiler leaked.
// One small surface that is never destroyed keeps the driver loaded to the end.
void keepGLDriverLoaded() {
    // The initialiser runs on the first call only. release() gives up ownership, so no destructor
    // ever runs, and the static pointer keeps the object reachable, so the leak check does not
    // count it.
    static platform::GLSurface* keeper = [] {
        platform::SurfaceConfig config;
        config.pixelWidth = config.pixelHeight = 1;
        return platform::createHeadlessSurface(config).release();
    }();
    (void)keeper;
}

// A new headless surface of its own, current.
std::unique_ptr<platform::GLSurface> makeSurface(int width, int height) {
    // The keeper comes first, so that the surface made last, and therefore the current one, is the
    // caller's.
    keepGLDriverLoaded();
    platform::SurfaceConfig config;
    config.pixelWidth = width;
    config.pixelHeight = height;
    std::string error;
    auto surface = platform::createHeadlessSurface(config, &error);
    // An ASSERT cannot be used in a function that returns a value, so a failure is only recorded
    // here and the caller must still check for null.
    EXPECT_TRUE(surface) << error;
    return surface;
}

// Name of what is attached at `attachment` of the bound framebuffer, 0 for nothing.
GLint attachedName(GLenum attachment) {
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // ES 2.0 raises an error when the name of an empty attachment is queried, and the fixture's
    // TearDown would then report it. Asking for the type first avoids that.
    if (type == GL_NONE) return 0;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

// Leaves `renderbuffer` bound. The framebuffer binding is not touched, so framebuffer checks may
// follow without binding again.
GLint renderbufferParameter(GLuint renderbuffer, GLenum name) {
    GLint value = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

// Reads one pixel, counted from the bottom left, and leaves `framebuffer` bound. It must be a
// single-sample framebuffer, since glReadPixels fails on a multisample one. A failed read leaves
// zeros, which match neither test colour.
Pixel readPixel(GLuint framebuffer, int x, int y) {
    Pixel p{};
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Clears the bound draw target to red, then a 2x2 square at (1, 1) to blue.
void drawRedWithBlueSquare() {
    // glClear obeys the scissor box, so two clears make a pattern without shader or geometry. The
    // box starts at 1 and is 2 wide, so it covers pixels 1 and 2 in each direction, while 0 and 3
    // stay red. The scissor test must be off on entry for the first clear to fill the target.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, 2, 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

// An RGB565 buffer stores no alpha and reads back as 255, so these opaque constants serve both
// colour formats.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// Keeps every reported size in order, so a test sees a missing or an extra report as well as a
// wrong value.
struct LayoutRecorder final : ZTGLViewLayoutDelegate {
    std::vector<CGSize> sizes;
    void reshapeProjection(CGSize size) override { sizes.push_back(size); }
};

// Each case draws on a headless surface of its own (640x960 pixels under the
// 320x480-point view), so GL names and sizes start fresh. Views die with the
// case's autorelease scope, before the surface.
class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = makeSurface(640, 960);
        // A fatal failure here makes googletest skip the test body, so the bodies can use surface_
        // without checking it.
        ASSERT_TRUE(surface_);
    }
    void TearDown() override {
        // TearDown runs even after a failed SetUp, hence the null check. glGetError answers for
        // the current context, so the check is left out when a test ends with another context
        // current, or with none.
        if (surface_ && surface_->isCurrent()) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        // Draining the scope first lets the views delete their GL objects while the context that
        // owns them still exists.
        pool_.reset();
        surface_.reset();
    }

    // The view belongs to pool_, so the raw pointer stays valid until TearDown and the test has
    // nothing to release. Multisampling is off, so the default framebuffer is the one to draw
    // into.
    ZTGLView* gameView() {
        return ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES, false,
                                       nullptr, false, 0);
    }

    std::unique_ptr<platform::GLSurface> surface_;
    // Opened with the fixture object, before SetUp, so it is there to collect whatever the test
    // body autoreleases. Declared after surface_, it would also be destroyed before it.
    std::unique_ptr<ZTAutoreleaseScope> pool_ = std::make_unique<ZTAutoreleaseScope>();
};

TEST_F(GLViewTest, ComesUpHeadlessAndReportsItsSizeAtEachLayout) {
    ZTGLView* view = gameView();
    ASSERT_NE(view, nullptr);
    ZTES2Renderer* renderer = view->renderer();
    EXPECT_EQ(view->context(), surface_.get());
    EXPECT_EQ(view->pixelFormat(), kEAGLColorFormatRGBA8);
    EXPECT_EQ(view->depthFormat(), static_cast<GLenum>(GL_DEPTH24_STENCIL8_OES));
    // The framebuffer and the colour renderbuffer have their names from creation on, although no
    // size is known yet.
    EXPECT_NE(renderer->defaultFrameBuffer(), 0u);
    EXPECT_NE(renderer->colorRenderBuffer(), 0u);
    EXPECT_EQ(view->surfaceSize(), CGSizeZero) << "known only after the first layout";

    LayoutRecorder recorder;
    view->setLayoutDelegate(&recorder);
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), (CGSize{640, 960}));
    EXPECT_EQ(renderer->backingSize(), (CGSize{640, 960}));
    // The status check and attachedName both look at whatever framebuffer is bound, so the one
    // under test is bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(attachedName(GL_COLOR_ATTACHMENT0), static_cast<GLint>(renderer->colorRenderBuffer()));
    EXPECT_EQ(renderbufferParameter(renderer->colorRenderBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT), GL_RGBA8_OES);

    // A new drawable size is taken up by the colour and the depth storage alike.
    ASSERT_TRUE(surface_->resize(200, 300));
    view->layoutSubviews();
    EXPECT_EQ(view->surfaceSize(), (CGSize{200, 300}));
    EXPECT_EQ(renderbufferParameter(renderer->depthBuffer(), GL_RENDERBUFFER_WIDTH), 200);
    EXPECT_EQ(renderbufferParameter(renderer->depthBuffer(), GL_RENDERBUFFER_HEIGHT), 300);
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // One report for each layout and none besides, in the order of the layouts.
    EXPECT_EQ(recorder.sizes, (std::vector<CGSize>{{640, 960}, {200, 300}}));

    // fmt refuses typed object pointers, hence the cast to const void*.
    EXPECT_EQ(renderer->description(),
              "<ZTES2Renderer = " + fmt::format("{}", static_cast<const void*>(renderer)) + " | size = 200x300>");
}

// Checks each depth format by what GL finds attached. The packed format serves depth and stencil
// from one renderbuffer, so both attachment points must give the same name; the depth-only formats
// leave stencil empty, and 0 means no depth buffer at all.
TEST_F(GLViewTest, DepthFormatDecidesTheDepthAndStencilAttachments) {
    struct Case {
        GLenum depthFormat;
        bool depth;
        bool stencil;
    };
    const Case cases[] = {
        {0, false, false},
        {GL_DEPTH_COMPONENT16, true, false},
        {GL_DEPTH_COMPONENT24_OES, true, false},
        {GL_DEPTH24_STENCIL8_OES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth format 0x" << std::hex << c.depthFormat);
        Ref<ZTGLView> view = ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8, c.depthFormat);
        ASSERT_TRUE(view);
        ZTES2Renderer* renderer = view->renderer();
        view->layoutSubviews();
        // The reference for the later checks: the size goes to 100x150 and back, and the name must
        // still be this one, so new storage is given to the same object instead of a new object
        // being made.
        const GLuint depthName = renderer->depthBuffer();
        EXPECT_EQ(depthName != 0, c.depth);

        // Later layouts, at another size too, keep the same depth renderbuffer.
        surface_->resize(100, 150);
        view->layoutSubviews();
        // Also puts the shared surface back to its starting size for the next format.
        surface_->resize(640, 960);
        view->layoutSubviews();
        EXPECT_EQ(renderer->depthBuffer(), depthName);

        glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(attachedName(GL_DEPTH_ATTACHMENT), c.depth ? static_cast<GLint>(depthName) : 0);
        EXPECT_EQ(attachedName(GL_STENCIL_ATTACHMENT), c.stencil ? static_cast<GLint>(depthName) : 0);
        // Starts at -1 so that a failed query cannot pass for zero stencil bits. The answer is for
        // the framebuffer bound above.
        GLint stencilBits = -1;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        EXPECT_EQ(stencilBits, c.stencil ? 8 : 0);
    }
}

TEST_F(GLViewTest, SwapPresentsAndTheDefaultFramebufferKeepsTheExactPixels) {
    // The colour buffer is in the view's colour format; pure colours read back
    // exactly in both.
    for (const char* format : {kEAGLColorFormatRGBA8, kEAGLColorFormatRGB565}) {
        SCOPED_TRACE(format);
        Ref<ZTGLView> view = ZTGLView::viewWithFrame(kFrame, surface_.get(), format, GL_DEPTH24_STENCIL8_OES);
        ASSERT_TRUE(view);
        view->layoutSubviews();
        const GLuint framebuffer = view->renderer()->defaultFrameBuffer();
        EXPECT_EQ(renderbufferParameter(view->renderer()->colorRenderBuffer(), GL_RENDERBUFFER_INTERNAL_FORMAT),
                  static_cast<GLint>(ZTGLView::convertPixelFormat(format)));

        // Both formats present on the same surface, so the count is compared with its value before
        // the swap and not with a fixed number.
        const unsigned long presents = surface_->presentCount();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        drawRedWithBlueSquare();
        view->swapBuffers();
        EXPECT_EQ(surface_->presentCount(), presents + 1);

        // Read after the swap on purpose: presenting must leave the framebuffer's contents as they
        // were drawn.
        EXPECT_EQ(readPixel(framebuffer, 0, 0), kRed);
        EXPECT_EQ(readPixel(framebuffer, 1, 1), kBlue);
        EXPECT_EQ(readPixel(framebuffer, 2, 2), kBlue);
        EXPECT_EQ(readPixel(framebuffer, 3, 3), kRed);
        // The last pixel of 640x960, at the top right, which shows that the storage and the clear
        // reach the full size.
        EXPECT_EQ(readPixel(framebuffer, 639, 959), kRed);
    }
}

TEST_F(GLViewTest, MultisamplingUsesTheDriverMaximumAndResolvesAtEachSwap) {
    // Asks for multisampling with 8 samples, which the driver may lower or be unable to give at
    // all.
    Ref<ZTGLView> view = ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8,
                                                 GL_DEPTH24_STENCIL8_OES, false, nullptr, true, 8);
    ASSERT_TRUE(view);
    ZTES2Renderer* renderer = view->renderer();
    if (!renderer->isMultiSampling()) GTEST_SKIP() << "this driver cannot multisample";
    GLint maxSamples = 0;
    glGetIntegerv(kMaxSamples, &maxSamples);
    // The request is capped by the driver: a maximum of 4 gives 4, while a maximum of 16 would
    // still give 8.
    const GLint samples = std::min(maxSamples, 8);  // Mesa's llvmpipe: 4
    EXPECT_EQ(renderer->samplesToUse(), static_cast<std::uint32_t>(samples));
    EXPECT_TRUE(view->isMultiSampling());

    view->layoutSubviews();
    const GLuint msaaFramebuffer = renderer->msaaFrameBuffer();
    ASSERT_NE(msaaFramebuffer, 0u);
    GLint bound = 0;
    // Nothing is bound by hand before this query, because the point is what layoutSubviews leaves
    // bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(msaaFramebuffer)) << "the multisample framebuffer is the draw target";
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(attachedName(GL_COLOR_ATTACHMENT0), static_cast<GLint>(renderer->msaaColorBuffer()));
    EXPECT_EQ(attachedName(GL_STENCIL_ATTACHMENT), static_cast<GLint>(renderer->depthBuffer()));
    EXPECT_EQ(renderbufferParameter(renderer->msaaColorBuffer(), kRenderbufferSamples), samples);

    // A new size gets a new multisample colour buffer and keeps the depth buffer.
    const GLuint depthName = renderer->depthBuffer();
    surface_->resize(64, 32);
    view->layoutSubviews();
    EXPECT_EQ(renderer->depthBuffer(), depthName);
    // Colour and depth have to follow the new size together, as ES 2.0 calls a framebuffer
    // incomplete when its attachments differ in size.
    EXPECT_EQ(renderbufferParameter(renderer->msaaColorBuffer(), GL_RENDERBUFFER_WIDTH), 64);
    EXPECT_EQ(renderbufferParameter(renderer->depthBuffer(), GL_RENDERBUFFER_WIDTH), 64);

    // Drawing goes to the multisample framebuffer. The swap has to resolve it into the default
    // one, which is where the pixels are read below.
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer);
    drawRedWithBlueSquare();
    view->swapBuffers();
    // Must come before the pixel reads, since readPixel binds the framebuffer it reads from.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(msaaFramebuffer)) << "bound again for the next frame";
    const GLuint resolved = renderer->defaultFrameBuffer();
    EXPECT_EQ(readPixel(resolved, 0, 0), kRed);
    EXPECT_EQ(readPixel(resolved, 1, 1), kBlue);
    EXPECT_EQ(readPixel(resolved, 2, 2), kBlue);
    EXPECT_EQ(readPixel(resolved, 63, 31), kRed);
}

// Mesa answers every request for OpenGL ES 2.0 with a 3.x context, which can
// multisample; MESA_GLES_VERSION_OVERRIDE caps it at 2.0, where Mesa has no
// multisample extension. Mesa reads the variable once per process, so this
// case runs in a child process of its own. Answers 0 when all is well.
int runWithoutDriverMultisampling() {
    // The result becomes the child's exit code: 2 for no surface, 3 for an override that had no
    // effect, 4 for no view, otherwise the number of failed checks. The codes can coincide with a
    // count, so the text on stderr tells which it was.
    int failures = 0;
    // A failed googletest expectation in the child would not change its exit code, so failures are
    // counted here. The run goes on after one, so that a single run shows them all.
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::cerr << "failed: " << what << "\n";
            ++failures;
        }
    };
    {
        auto surface = makeSurface(64, 64);
        if (!surface) return 2;
        const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // rfind with position 0 matches only at the start of the string. Without this guard a 3.x
        // context would run the checks below on a driver that can multisample, and they would say
        // nothing about the 2.0 case.
        if (version.rfind("OpenGL ES 2.", 0) != 0) {
            std::cerr << "the driver ignored the 2.0 override: " << version << "\n";
            return 3;
        }
        // Declared after the surface and so destroyed before it, which lets the view go while its
        // context still exists.
        ZTAutoreleaseScope pool;
        ZTGLView* view = ZTGLView::viewWithFrame({{0, 0}, {64, 64}}, surface.get(), kEAGLColorFormatRGBA8,
                                                 GL_DEPTH24_STENCIL8_OES, false, nullptr, true, 8);
        check(view != nullptr, "the view comes up");
        // The failure is already counted, but everything below uses the view, so the run ends
        // here.
        if (!view) return 4;
        ZTES2Renderer* renderer = view->renderer();
        check(!view->isMultiSampling() && !renderer->isMultiSampling(), "multisampling is off");
        check(renderer->samplesToUse() == 0 && renderer->msaaFrameBuffer() == 0, "no multisample buffers");
        view->layoutSubviews();
        check(view->surfaceSize() == CGSize{64, 64}, "size after layout");
        view->setMultiSampling(true);  // must not make the swap look for a multisample framebuffer
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
        drawRedWithBlueSquare();
        view->swapBuffers();
        check(readPixel(renderer->defaultFrameBuffer(), 0, 0) == kRed, "red corner");
        check(readPixel(renderer->defaultFrameBuffer(), 1, 1) == kBlue, "blue square");
        check(glGetError() == GL_NO_ERROR, "no GL error");
    }
    return failures;
}

// The DeathTest ending of the suite's name makes googletest run it ahead of the ordinary suites.
TEST(GLViewDeathTest, WithoutDriverMultisamplingTheViewWorksWithoutIt) {
    // The threadsafe style starts the test program afresh for the child, so Mesa reads the
    // variable anew. The fast style would only fork, and the child would inherit whatever Mesa had
    // read already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the child starts, which inherits the environment, and removed afterwards so that
    // contexts made later in this process are not capped.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    EXPECT_EXIT(std::exit(runWithoutDriverMultisampling()), testing::ExitedWithCode(0), "");
    unsetenv("MESA_GLES_VERSION_OVERRIDE");
}

// The choice depends on two strings alone, so this needs no context and can cover drivers that the
// test machine does not have.
TEST(GLViewMultisampleSupport, FollowsTheDriversVersionAndExtensions) {
    struct Case {
        const char* version;
        const char* extensions;
        ZTMultisampleKind kind;
    };
    // The rules the rows pin down: the Apple extension wins even on a 3.x version; the ANGLE one
    // counts only together with its blit extension; without either, version 3.x gives Core; and an
    // extension has to match as a whole word, so a longer name that merely begins with it does not
    // count.
    const Case cases[] = {
        {"OpenGL ES 2.0 Mesa 22.3.6", "GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil",
         ZTMultisampleKind::None},
        {"OpenGL ES 2.0", "GL_OES_rgb8_rgba8 GL_APPLE_framebuffer_multisample", ZTMultisampleKind::Apple},
        {"OpenGL ES 2.0", "GL_ANGLE_framebuffer_multisample GL_ANGLE_framebuffer_blit", ZTMultisampleKind::Angle},
        {"OpenGL ES 2.0", "GL_ANGLE_framebuffer_multisample", ZTMultisampleKind::None},  // nothing to resolve with
        {"OpenGL ES 2.0", "GL_APPLE_framebuffer_multisample_extra", ZTMultisampleKind::None},
        {"OpenGL ES 3.0 Mesa", "", ZTMultisampleKind::Core},
        {"OpenGL ES 3.2 Mesa 22.3.6", "GL_APPLE_framebuffer_multisample", ZTMultisampleKind::Apple},
        {"OpenGL ES-CM 1.1", "", ZTMultisampleKind::None},
        {"", "", ZTMultisampleKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTES2Renderer::multisampleKindFor(c.version, c.extensions), c.kind)
            << c.version << " | " << c.extensions;
}

TEST_F(GLViewTest, AResizeErrorIsPrintedAndTheSizeStillReported) {
    ZTGLView* view = gameView();
    ASSERT_NE(view, nullptr);
    view->layoutSubviews();
    GLint maxSize = 0;
    // One pixel more than this limit is what makes GL refuse the storage below, whatever the
    // driver's limit is.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);

    LayoutRecorder recorder;
    // Attached after the first layout, so the recorder sees only the report of the failing one.
    view->setLayoutDelegate(&recorder);
    ASSERT_TRUE(surface_->resize(maxSize + 1, 8));
    testing::internal::CaptureStdout();
    view->layoutSubviews();
    // 0x0501 is GL_INVALID_VALUE, which glRenderbufferStorage raises for a size over the limit.
    // The text is compared whole, number included. TearDown expects no pending error, so the
    // layout must also have taken this one out of GL.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OpenGL error 0x0501 in -[ZTES2Renderer resizeFromLayer:] 140\n");
    // The refused storage leaves the old one in place, and that is what is reported.
    EXPECT_EQ(recorder.sizes, (std::vector<CGSize>{{640, 960}}));
}

TEST_F(GLViewTest, FailsWithoutAUsableContext) {
    // A surface whose context can never be made current. It still reports an ordinary 64x64 size,
    // so that a null view cannot be put down to an empty drawable.
    struct DeadSurface : platform::GLSurface {
        bool makeCurrent() override { return false; }
        bool isCurrent() const override { return false; }
        void clearCurrent() override {}
        bool hasOnScreenFramebuffer() const override { return false; }
        int drawableWidth() const override { return 64; }
        int drawableHeight() const override { return 64; }
        bool resize(int, int) override { return false; }
        bool present() override { return false; }
        unsigned long presentCount() const override { return 0; }
    } dead;
    EXPECT_EQ(ZTGLView::viewWithFrame(kFrame, &dead), nullptr);
    EXPECT_EQ(ZTGLView::viewWithFrame(kFrame, nullptr), nullptr);
    // Only the non-null address matters: a sharegroup is refused even though this surface works.
    int sharegroup = 0;
    EXPECT_EQ(ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8, 0, false, &sharegroup, false, 0),
              nullptr);
}

// Both calls leave out trailing arguments, so the values checked are those the defaults supply.
TEST_F(GLViewTest, FactoriesFillInTheDefaults) {
    ZTGLView* plain = ZTGLView::viewWithFrame(kFrame, surface_.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pixelFormat(), kEAGLColorFormatRGB565);
    EXPECT_EQ(plain->depthFormat(), 0u);
    EXPECT_FALSE(plain->isMultiSampling());
    EXPECT_EQ(plain->frame(), kFrame);
    EXPECT_EQ(plain->bounds(), kFrame);

    ZTGLView* rgba = ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->pixelFormat(), kEAGLColorFormatRGBA8);
    EXPECT_EQ(rgba->depthFormat(), 0u);
}

// The expected values are written as numbers, so the test does not depend on the same GL headers
// for its answer. A name that is not known falls back to RGBA8 instead of failing.
TEST(GLViewPixelFormat, NamesMapToGLFormats) {
    EXPECT_EQ(ZTGLView::convertPixelFormat(kEAGLColorFormatRGB565), 0x8D62u);
    EXPECT_EQ(ZTGLView::convertPixelFormat(kEAGLColorFormatRGBA8), 0x8058u);
    EXPECT_EQ(ZTGLView::convertPixelFormat(""), 0x8058u);
    EXPECT_EQ(ZTGLView::convertPixelFormat("EAGLColorFormat5650"), 0x8058u);
}

TEST_F(GLViewTest, ConvertsViewPointsToSurfacePixels) {
    ZTGLView* view = gameView();
    ASSERT_NE(view, nullptr);
    view->layoutSubviews();  // 320x480 points on 640x960 pixels

    // The scale is surface size over bounds size, here 640 / 320 = 2, so (10, 20) becomes (20,
    // 40). It needs the layout above, as the surface size is zero before it.
    EXPECT_EQ(view->convertPointFromViewToSurface({10, 20}), (CGPoint{20, 40}));
    EXPECT_EQ(view->convertPointFromViewToSurface({320, 480}), (CGPoint{640, 960}));
    EXPECT_EQ(view->convertRectFromViewToSurface({{10, 20}, {30, 40}}), (CGRect{{20, 40}, {60, 80}}));

    // The scale becomes 640 / 160 = 4, and the origin is subtracted first: (15 - 5) * 4 = 40 and
    // (30 - 10) * 4 = 80. No new layout is needed for the changed bounds to count.
    view->setBounds({{5, 10}, {160, 240}});  // the bounds' origin and size both count
    EXPECT_EQ(view->convertPointFromViewToSurface({15, 30}), (CGPoint{40, 80}));
    EXPECT_EQ(view->convertRectFromViewToSurface({{5, 10}, {16, 24}}), (CGRect{{0, 0}, {64, 96}}));
}

TEST_F(GLViewTest, ANewContentScaleResizesTheDrawableAtTheNextLayout) {
    // A surface of its own with one pixel to the point, so the scale starts at 1 and doubling it
    // shows in the size.
    auto small = makeSurface(320, 480);
    ASSERT_TRUE(small);
    {
        // An inner scope, so that the view goes before `small`, which is destroyed at the end of
        // the test body and thus ahead of pool_.
        ZTAutoreleaseScope pool;
        ZTGLView* view = ZTGLView::viewWithFrame(kFrame, small.get(), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(view, nullptr);
        view->layoutSubviews();
        EXPECT_EQ(view->surfaceSize(), (CGSize{320, 480}));
        EXPECT_EQ(view->contentScaleFactor(), 1.0f);

        view->setContentScaleFactor(2.0f);
        view->layoutSubviews();
        EXPECT_EQ(view->surfaceSize(), (CGSize{640, 960}));

        // Changes the drawable behind the view's back to leave a mark: if setting the same scale
        // again resized it, the width would be 640 and not 100.
        small->resize(100, 100);
        view->setContentScaleFactor(2.0f);  // unchanged: the drawable is left alone
        EXPECT_EQ(small->drawableWidth(), 100);
    }
}

TEST_F(GLViewTest, ReleasingTheViewDeletesItsGLObjectsInItsOwnContext) {
    auto other = makeSurface(16, 16);
    ASSERT_TRUE(other);
    GLuint names[3] = {};
    {
        // The end of this scope is the moment under test: it releases the view at a point where
        // the wrong context is current.
        ZTAutoreleaseScope pool;
        // Making `other` left its context current, so the view's own is brought back before the
        // view is built.
        surface_->makeCurrent();
        ZTGLView* view = ZTGLView::viewWithFrame(kFrame, surface_.get(), kEAGLColorFormatRGBA8,
                                                 GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(view, nullptr);
        view->layoutSubviews();
        names[0] = view->renderer()->defaultFrameBuffer();
        names[1] = view->renderer()->colorRenderBuffer();
        names[2] = view->renderer()->depthBuffer();

        // The other context has objects of its own under the same small names.
        other->makeCurrent();
        GLuint theirs[2] = {};
        glGenRenderbuffers(2, theirs);
        // glGenRenderbuffers only reserves names; a name becomes a renderbuffer when it is first
        // bound, and glIsRenderbuffer answers false until then.
        for (GLuint name : theirs) glBindRenderbuffer(GL_RENDERBUFFER, name);
        // The test has a meaning only if the names collide. Otherwise a delete in the wrong
        // context would hit nothing and go unnoticed.
        ASSERT_EQ(theirs[0], names[1]);
    }  // the view goes while the other context is current

    // The view switches to its own context to delete its objects and then leaves no context
    // current, so neither surface may be current here.
    EXPECT_FALSE(other->isCurrent());
    EXPECT_FALSE(surface_->isCurrent());
    // The glIs queries answer for the current context, so each group of checks first selects the
    // context it asks about.
    other->makeCurrent();
    EXPECT_TRUE(glIsRenderbuffer(names[1])) << "another context's renderbuffer was deleted";
    surface_->makeCurrent();
    EXPECT_FALSE(glIsFramebuffer(names[0]));
    EXPECT_FALSE(glIsRenderbuffer(names[1]));
    EXPECT_FALSE(glIsRenderbuffer(names[2]));
}

// Stores the addresses it is given and not copies, so a test can check that the view passes on the
// very same set and event. The entries are of use only while those objects live.
struct TouchRecorder final : ZTTouchDelegate {
    struct Call {
        std::string phase;
        const ZTTouchSet* touches;
        ZTEvent* event;
    };
    std::vector<Call> calls;
    void touchesBegan(const ZTTouchSet& t, ZTEvent* e) override { calls.push_back({"began", &t, e}); }
    void touchesMoved(const ZTTouchSet& t, ZTEvent* e) override { calls.push_back({"moved", &t, e}); }
    void touchesEnded(const ZTTouchSet& t, ZTEvent* e) override { calls.push_back({"ended", &t, e}); }
    void touchesCancelled(const ZTTouchSet& t, ZTEvent* e) override { calls.push_back({"cancelled", &t, e}); }
};

TEST_F(GLViewTest, TouchesGoToTheDelegateOrAreDropped) {
    ZTGLView* view = gameView();
    ASSERT_NE(view, nullptr);
    ZTTouch* touch = ZTTouch::touchWithLocation({10, 20}, 1.0);
    ZTTouchSet touches{touch};
    ZTEvent* event = ZTEvent::eventWithTouches(touches, 1.0);

    using Deliver = void (ZTGLView::*)(const ZTTouchSet&, ZTEvent*);
    // In the order of the calls, so that entry i also names the phase expected in the recorder's
    // entry i.
    const std::pair<Deliver, const char*> phases[] = {
        {&ZTGLView::touchesBegan, "began"},
        {&ZTGLView::touchesMoved, "moved"},
        {&ZTGLView::touchesEnded, "ended"},
        {&ZTGLView::touchesCancelled, "cancelled"},
    };
    // Runs before the recorder is attached; the count of exactly 4 below shows that these touches
    // were dropped and not kept for a later delegate.
    for (const auto& [deliver, name] : phases) (view->*deliver)(touches, event);  // no delegate: dropped

    TouchRecorder recorder;
    view->setTouchDelegate(&recorder);
    for (const auto& [deliver, name] : phases) (view->*deliver)(touches, event);
    ASSERT_EQ(recorder.calls.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.calls[i].phase, phases[i].second);
        EXPECT_EQ(recorder.calls[i].touches, &touches);
        EXPECT_EQ(recorder.calls[i].event, event);
    }

    // A null delegate detaches the recorder, so its count has to stay at 4.
    view->setTouchDelegate(nullptr);
    view->touchesBegan(touches, event);
    EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST(GLViewTouch, KeepsItsIdAndItsPreviousLocationAcrossUpdates) {
    ZTAutoreleaseScope pool;
    ZTTouch* first = ZTTouch::touchWithLocation({10, 20}, 1.0);
    ZTTouch* second = ZTTouch::touchWithLocation({30, 40}, 1.5);
    // Only the order is checked, not the values, because the ids already handed out depend on
    // which tests ran before.
    EXPECT_GT(second->touchId(), first->touchId());
    EXPECT_EQ(first->phase(), ZTTouchPhase::Began);
    EXPECT_EQ(first->previousLocationInView(), (CGPoint{10, 20}));

    const std::uint64_t id = first->touchId();
    first->update({12, 25}, ZTTouchPhase::Moved, 2.0);
    first->update({15, 30}, ZTTouchPhase::Ended, 2.5);
    EXPECT_EQ(first->touchId(), id);
    EXPECT_EQ(first->locationInView(), (CGPoint{15, 30}));
    // The location before the last update, not the starting one: (10, 20), then (12, 25), then
    // (15, 30) leaves (12, 25) as the previous.
    EXPECT_EQ(first->previousLocationInView(), (CGPoint{12, 25}));
    EXPECT_EQ(first->phase(), ZTTouchPhase::Ended);
    EXPECT_EQ(first->timestamp(), 2.5);

    // Ids are not handed out again once their touch is gone.
    auto gone = ztMake<ZTTouch>(ZT_INIT(initWithLocation, CGPoint{0, 0}, 3.0));
    // Saved now because `gone` is empty after the reset. The touch comes from ztMake and not from
    // the autoreleasing factory, so that reset() ends it here and not when the pool does.
    const std::uint64_t goneId = gone->touchId();
    gone.reset();
    EXPECT_GT(ZTTouch::touchWithLocation({0, 0}, 3.5)->touchId(), goneId);
}

TEST(GLViewTouch, ASetHoldsEachTouchOnceInOrderAndRetainsIt) {
    ZTAutoreleaseScope pool;
    ZTTouch* a = ZTTouch::touchWithLocation({1, 1}, 0);
    ZTTouch* b = ZTTouch::touchWithLocation({2, 2}, 0);
    // The second `a` and the null are left out, so the count is 2. A repeat must not retain again
    // either, or the count checked below would be 3.
    ZTTouchSet set{a, b, a, nullptr};
    EXPECT_EQ(set.count(), 2u);
    EXPECT_EQ(set.anyObject(), a);
    EXPECT_EQ(a->retainCount(), 2u);  // the pool's and the set's

    set.removeObject(a);
    EXPECT_FALSE(set.containsObject(a));
    EXPECT_EQ(a->retainCount(), 1u);
    // With `a` removed, the next in insertion order comes first; an empty set answers null.
    EXPECT_EQ(set.anyObject(), b);
    set.removeObject(b);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.anyObject(), nullptr);
}

}  // namespace
