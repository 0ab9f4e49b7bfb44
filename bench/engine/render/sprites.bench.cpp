// Sprites drawn through batch nodes against the floor of that work: a raw
// GL ES loop that draws the same quads with the same shader and texture in the
// fewest calls (one buffer of quads per sheet, one glDrawElements each). Both
// draw into a 1024x1024 offscreen framebuffer and end with glFinish. Sprites
// stand still, as most of a screen does; the engine's frame still visits every
// node and checks every sprite.
//
//   OneSheet:   10,000 sprites of 32x32 points from one sheet (one draw).
//   TenSheets:  300 sprites of 10 sheets in 30 batch nodes whose z orders
//               interleave the sheets, so 30 draws (a typical screen).
//   PerSprite:  CPU only, no drawing: every sprite moved, then the batch
//               node's transform and quad fill, against a bare loop that
//               computes the same corners into an array of quads.
//
// The ratios Engine/Raw are the engine's overhead (see README for how to run).

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/gl/ZTShaderCache.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteBatchNode.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/sprites/ZTTextureAtlas.h"
#include "platform/gl/GLSurface.h"

namespace {

constexpr int kTarget = 1024;
constexpr int kSheetSide = 256;
constexpr float kSpriteSide = 32;

// One headless GL context with an offscreen target and its 2D projection.
struct Setup {
    std::unique_ptr<platform::GLSurface> surface;
    GLuint colour = 0, framebuffer = 0;

    Setup() {
        std::string error;
        surface = platform::createHeadlessSurface(platform::SurfaceConfig{}, &error);
        if (!surface || !surface->makeCurrent()) throw std::runtime_error("no headless GL surface: " + error);
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTarget, kTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glStateInvalidate();
        glViewport(0, 0, kTarget, kTarget);
        glDisable(GL_DEPTH_TEST);
        matrixStackMode(ZT_MATRIX_PROJECTION);
        matrixStackLoadIdentity();
        ztMat4 ortho;
        mat4Orthographic(ortho, 0, float(kTarget), 0, float(kTarget), -1024, 1024);
        matrixStackMultiply(ortho);
        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackLoadIdentity();
    }
};

Setup& setup() {
    static Setup instance;
    instance.surface->makeCurrent();
    return instance;
}

// A sheet of 8 x 8 cells of 32 pixels, each cell its own colour.
Ref<ZTTexture2D> makeSheet(int seed) {
    std::vector<std::uint8_t> pixels(std::size_t(kSheetSide) * kSheetSide * 4);
    for (int y = 0; y < kSheetSide; ++y)
        for (int x = 0; x < kSheetSide; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * kSheetSide + std::size_t(x)) * 4];
            const int cell = (y / 32) * 8 + x / 32;
            p[0] = std::uint8_t(cell * 4 + seed * 20);
            p[1] = std::uint8_t(255 - cell * 3);
            p[2] = std::uint8_t(seed * 25);
            p[3] = 255;
        }
    return ztMake<ZTTexture2D>(ZT_INIT(initWithData, pixels.data(), kZTPixelFormatRGBA8888, unsigned(kSheetSide),
                                       unsigned(kSheetSide), CGSizeMake(kSheetSide, kSheetSide)));
}

// Where sprite i of a layout stands (its centre).
CGPoint placeOf(int i, int count) {
    const int perRow = int(std::ceil(std::sqrt(double(count))));
    const float step = float(kTarget - 32) / float(perRow);
    return CGPointMake(16 + float(i % perRow) * step, 16 + float(i / perRow) * step);
}

CGRect cellOf(int i) { return CGRectMake(float(i % 8) * 32, float((i / 8) % 8) * 32, 32, 32); }

// The layout's sprites: `draws` batch nodes, node d of sheet d % sheets, all
// quads the same as the raw loop's.
struct EngineScene {
    Ref<ZTNode> root;
    std::vector<Ref<ZTTexture2D>> sheets;
    std::vector<ZTSpriteBatchNode*> batches;

    EngineScene(int sprites, int sheetCount, int draws) {
        ZTAutoreleaseScope pool;
        root = ztMake<ZTNode>();
        for (int s = 0; s < sheetCount; ++s) sheets.push_back(makeSheet(s));
        const int perBatch = sprites / draws;
        for (int d = 0; d < draws; ++d) {
            ZTSpriteBatchNode* batch = ZTSpriteBatchNode::batchNodeWithTexture(
                sheets[std::size_t(d % sheetCount)].get(), std::uint32_t(perBatch));
            for (int k = 0; k < perBatch; ++k) {
                const int i = d * perBatch + k;
                ZTSprite* sprite = ZTSprite::spriteWithTexture(batch->texture(), cellOf(i));
                sprite->setPosition(placeOf(i, sprites));
                batch->addChild(sprite);
            }
            root->addChild(batch, d);
            batches.push_back(batch);
        }
    }
};

// The same quads in GL buffers of our own, one per draw.
struct RawScene {
    struct Draw {
        GLuint texture, vbo, ibo;
        GLsizei indices;
    };
    std::vector<Draw> draws;
    GLuint program;
    GLint mvp, sampler;

    RawScene(const EngineScene& scene) {
        ZTGLProgram* shader = ZTShaderCache::sharedShaderCache()->programForKey(kZTShader_PositionTextureColor);
        program = shader->program();
        mvp = glGetUniformLocation(program, kZTUniformMVPMatrix_s);
        sampler = glGetUniformLocation(program, "ZT_Texture0");
        for (ZTSpriteBatchNode* batch : scene.batches) {
            // The batch node's own quads are what the engine draws: take them
            // once filled, so that both draw exactly the same.
            batch->visit();
            const ZTTextureAtlas* atlas = batch->textureAtlas();
            const std::uint32_t n = atlas->totalQuads();
            std::vector<std::uint16_t> indices(std::size_t(n) * 6);
            for (std::uint32_t q = 0; q < n; ++q) {
                const std::uint16_t v = std::uint16_t(q * 4);
                const std::uint16_t six[6] = {v, std::uint16_t(v + 1), std::uint16_t(v + 2),
                                              std::uint16_t(v + 3), std::uint16_t(v + 2), std::uint16_t(v + 1)};
                std::copy(six, six + 6, indices.begin() + std::ptrdiff_t(q) * 6);
            }
            Draw d{batch->texture()->name(), 0, 0, GLsizei(indices.size())};
            glGenBuffers(1, &d.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ztV3F_C4B_T2F_Quad) * n), atlas->quadsForReading(),
                         GL_STATIC_DRAW);
            glGenBuffers(1, &d.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
            draws.push_back(d);
        }
        glStateInvalidate();
    }
    ~RawScene() {
        for (const Draw& d : draws) {
            glDeleteBuffers(1, &d.vbo);
            glDeleteBuffers(1, &d.ibo);
        }
        glStateInvalidate();
    }

    void draw() const {
        ztMat4 projection;
        matrixStackGet(ZT_MATRIX_PROJECTION, projection);
        glUseProgram(program);
        glUniformMatrix4fv(mvp, 1, GL_FALSE, projection.mat);
        glUniform1i(sampler, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glEnableVertexAttribArray(kZTVertexAttrib_Position);
        glEnableVertexAttribArray(kZTVertexAttrib_Color);
        glEnableVertexAttribArray(kZTVertexAttrib_TexCoords);
        constexpr GLsizei stride = sizeof(ztV3F_C4B_T2F);
        for (const Draw& d : draws) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
            glVertexAttribPointer(kZTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, vertices)));
            glVertexAttribPointer(kZTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, colors)));
            glVertexAttribPointer(kZTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(ztV3F_C4B_T2F, texCoords)));
            glDrawElements(GL_TRIANGLES, d.indices, GL_UNSIGNED_SHORT, nullptr);
        }
    }
};

void engineFrames(benchmark::State& state, int sprites, int sheets, int draws) {
    setup();
    EngineScene scene(sprites, sheets, draws);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        scene.root->visit();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprites);
    glStateInvalidate();
}

void rawFrames(benchmark::State& state, int sprites, int sheets, int draws) {
    setup();
    EngineScene scene(sprites, sheets, draws);
    RawScene raw(scene);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        raw.draw();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * sprites);
}

void BM_Sprites_OneSheet_Raw(benchmark::State& state) { rawFrames(state, 10000, 1, 1); }
void BM_Sprites_OneSheet_Engine(benchmark::State& state) { engineFrames(state, 10000, 1, 1); }
void BM_Sprites_TenSheets_Raw(benchmark::State& state) { rawFrames(state, 300, 10, 30); }
void BM_Sprites_TenSheets_Engine(benchmark::State& state) { engineFrames(state, 300, 10, 30); }
BENCHMARK(BM_Sprites_OneSheet_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites_OneSheet_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites_TenSheets_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprites_TenSheets_Engine)->Unit(benchmark::kMicrosecond);

// ---- CPU per sprite --------------------------------------------------------------------------

constexpr int kCpuSprites = 10000;

// Every sprite moves by a little each frame; the batch node's frame sorts (a
// no-op), and each sprite computes its transform and fills its quad.
void BM_PerSprite_Engine(benchmark::State& state) {
    setup();
    EngineScene scene(kCpuSprites, 1, 1);
    ZTSpriteBatchNode* batch = scene.batches.front();
    const ZTArray* children = batch->children();
    // Where each sprite stands, worked out once as the bare loop has it.
    std::vector<CGPoint> places;
    for (int i = 0; i < kCpuSprites; ++i) places.push_back(placeOf(i, kCpuSprites));
    float t = 0;
    for (auto _ : state) {
        t = t > 1 ? 0 : t + 0.25f;
        batch->sortAllChildren();
        for (std::uint32_t i = 0; i < children->count(); ++i) {
            auto* sprite = static_cast<ZTSprite*>(children->objectAtIndex(i));
            const CGPoint p = places[i];
            sprite->setPosition(CGPointMake(p.x + t, p.y));
            sprite->updateTransform();
        }
        benchmark::DoNotOptimize(batch->textureAtlas()->quadsForReading());
    }
    state.SetItemsProcessed(state.iterations() * kCpuSprites);
}

// The bare work: a 2D affine transform (position, rotation, scale, anchor)
// per sprite applied to its four corners, written with colour and texture
// coordinates into an array of quads.
void BM_PerSprite_Bare(benchmark::State& state) {
    struct Bare {
        float x, y, rotation, scale;
        CGRect rect;
    };
    std::vector<Bare> sprites;
    for (int i = 0; i < kCpuSprites; ++i) {
        const CGPoint p = placeOf(i, kCpuSprites);
        sprites.push_back({p.x, p.y, 0, 1, cellOf(i)});
    }
    std::vector<ztV3F_C4B_T2F_Quad> quads(sprites.size());
    float t = 0;
    for (auto _ : state) {
        t = t > 1 ? 0 : t + 0.25f;
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            Bare& s = sprites[i];
            s.x += t;
            const float radians = -s.rotation * 0.01745329252f;
            const float c = std::cos(radians) * s.scale, sn = std::sin(radians) * s.scale;
            const float ax = -kSpriteSide / 2, ay = -kSpriteSide / 2;
            const float tx = s.x + c * ax - sn * ay, ty = s.y + sn * ax + c * ay;
            const float x2 = kSpriteSide, y2 = kSpriteSide;
            ztV3F_C4B_T2F_Quad& q = quads[i];
            q.bl.vertices = {tx, ty, 0};
            q.br.vertices = {c * x2 + tx, sn * x2 + ty, 0};
            q.tl.vertices = {-sn * y2 + tx, c * y2 + ty, 0};
            q.tr.vertices = {c * x2 - sn * y2 + tx, sn * x2 + c * y2 + ty, 0};
            const float l = s.rect.origin.x / kSheetSide, r = (s.rect.origin.x + s.rect.size.width) / kSheetSide;
            const float b = (s.rect.origin.y + s.rect.size.height) / kSheetSide, tp = s.rect.origin.y / kSheetSide;
            q.bl.texCoords = {l, b};
            q.br.texCoords = {r, b};
            q.tl.texCoords = {l, tp};
            q.tr.texCoords = {r, tp};
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = ztColor4B{255, 255, 255, 255};
            s.x -= t;
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCpuSprites);
}
BENCHMARK(BM_PerSprite_Engine);
BENCHMARK(BM_PerSprite_Bare);

}  // namespace
