// Cost of the per-node and per-vertex math: the 4x4 product against a plain
// scalar loop, a few point functions against the same work written inline,
// the polyline-to-strip conversion and one model-view push/translate/pop.
// Reported per item.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/math/ZTPointMath.h"

namespace {

// Times the engine's math functions on fixed inputs that are built before the timed loop, so runs
// are comparable. The array benchmarks write into a buffer allocated beforehand, then hand it to
// DoNotOptimize and call ClobberMemory, which makes the compiler treat the stores as observed and
// keep the work. A function and its handwritten counterpart get identical inputs and item counts,
// so their rates can be compared directly. The matrix stack benchmark has no buffer: it works on
// state that outlives the call, and therefore clears it before and after.
constexpr int kMatrices = 256;
constexpr int kPoints = 1024;

// Element e of matrix i is the sine of seed + 16 * i + e, so entries stay within -1 and 1 and the
// products stay finite. Different seeds give the two operands different contents.
std::vector<ztMat4> someMatrices(float seed) {
    std::vector<ztMat4> ms(kMatrices);
    for (int i = 0; i < kMatrices; i++)
        for (int e = 0; e < 16; e++) ms[i].mat[e] = std::sin(seed + static_cast<float>(i * 16 + e));
    return ms;
}

// x starts at 1 and grows by 0.5 per point, so no point lies at the origin and no two neighbours
// coincide. The normalising loops rely on this, since a zero length would make them divide by
// zero. The first point is (1, 0).
std::vector<CGPoint> somePoints() {
    std::vector<CGPoint> ps(kPoints);
    for (int i = 0; i < kPoints; i++) {
        const float f = static_cast<float>(i);
        ps[i] = {f * 0.5f + 1.0f, std::sin(f * 0.1f) * 40.0f};
    }
    return ps;
}

// The product as one would write it by hand: row by column, one float at a time.
__attribute__((noinline)) void scalarMultiply(ztMat4& out, const ztMat4& a, const ztMat4& b) {
    // The result is collected in a local array first, so out may be the same matrix as a or b
    // without overwriting elements still to be read.
    float r[16];
    for (int col = 0; col < 4; col++) {
        for (int row = 0; row < 4; row++) {
            float sum = 0.0f;
            // Storage is column by column: the element at a given row and column sits at column *
            // 4 + row. For column 1, row 2 this sums a[2]*b[4] + a[6]*b[5] + a[10]*b[6] +
            // a[14]*b[7] into r[6].
            for (int k = 0; k < 4; k++) sum += a.mat[k * 4 + row] * b.mat[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    }
    for (int i = 0; i < 16; i++) out.mat[i] = r[i];
}

void BM_Mat4Multiply(benchmark::State& state) {
    const auto a = someMatrices(0.0f), b = someMatrices(1.0f);
    std::vector<ztMat4> out(kMatrices);
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; i++) mat4Multiply(out[i], a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4MultiplyScalarLoop(benchmark::State& state) {
    const auto a = someMatrices(0.0f), b = someMatrices(1.0f);
    std::vector<ztMat4> out(kMatrices);
    for (auto _ : state) {
        for (int i = 0; i < kMatrices; i++) scalarMultiply(out[i], a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
BENCHMARK(BM_Mat4MultiplyScalarLoop);

void BM_PointNormalize(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<CGPoint> out(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i++) out[i] = pointNormalize(ps[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointNormalize);

void BM_PointNormalizePlainLoop(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<CGPoint> out(kPoints);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i++) {
            // One division gives the reciprocal length, which then scales both coordinates. There
            // is no check for a zero length, so the input must not contain the origin.
            const float inv = 1.0f / sqrtf(ps[i].x * ps[i].x + ps[i].y * ps[i].y);
            out[i] = {ps[i].x * inv, ps[i].y * inv};
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointNormalizePlainLoop);

void BM_PointRotateByAngle(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<CGPoint> out(kPoints);
    const CGPoint pivot = {100, 50};
    for (auto _ : state) {
        // The angle changes with each point, from 0 to 10.23 radians, so the sine and cosine
        // cannot be computed once and reused for the whole pass.
        for (int i = 0; i < kPoints; i++) out[i] = pointRotateByAngle(ps[i], pivot, static_cast<float>(i) * 0.01f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointRotateByAngle);

void BM_PointRotateByAnglePlainLoop(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<CGPoint> out(kPoints);
    const CGPoint pivot = {100, 50};
    for (auto _ : state) {
        for (int i = 0; i < kPoints; i++) {
            const float angle = static_cast<float>(i) * 0.01f;
            const float c = cosf(angle), s = sinf(angle);
            const float dx = ps[i].x - pivot.x, dy = ps[i].y - pivot.y;
            // The offset from the pivot is rotated and the pivot added back. At i = 0 the angle is
            // 0, so the offset (-99, -50) is unchanged and the point returns to (1, 0).
            out[i] = {dx * c - dy * s + pivot.x, dx * s + dy * c + pivot.y};
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointRotateByAnglePlainLoop);

void BM_PointDistance(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<float> out(kPoints);
    for (auto _ : state) {
        // Each point is measured against the one before it, so the loop starts at 1 and out[0] is
        // never written. That leaves 1023 distances for 1024 points, which is the count reported
        // below.
        for (int i = 1; i < kPoints; i++) out[i] = pointDistance(ps[i], ps[i - 1]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kPoints - 1));
}
BENCHMARK(BM_PointDistance);

void BM_PointDistancePlainLoop(benchmark::State& state) {
    const auto ps = somePoints();
    std::vector<float> out(kPoints);
    for (auto _ : state) {
        for (int i = 1; i < kPoints; i++) {
            const float dx = ps[i].x - ps[i - 1].x, dy = ps[i].y - ps[i - 1].y;
            out[i] = sqrtf(dx * dx + dy * dy);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kPoints - 1));
}
BENCHMARK(BM_PointDistancePlainLoop);

// A whole trail recomputed, as a motion streak outside fast mode does each frame.
void BM_VertexLineToPolygon(benchmark::State& state) {
    const auto ps = somePoints();
    // The strip has two vertices for each point of the line, so 1024 points need room for 2048.
    // The rate is still reported per point, not per vertex.
    std::vector<ztVertex2F> vertices(2 * kPoints);
    for (auto _ : state) {
        vertexLineToPolygon(ps.data(), 8.0f, vertices.data(), 0, kPoints);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_VertexLineToPolygon);

// What a node visit costs the stacks: push, translate, pop.
void BM_MatrixStackVisit(benchmark::State& state) {
    // Clears whatever earlier code left on the stacks, so the measurement does not depend on which
    // benchmarks ran before.
    matrixStackFreeAll();
    for (auto _ : state) {
        matrixStackPush();
        matrixStackTranslate(1.0f, 2.0f, 0.0f);
        // The pop must match the push in every iteration: otherwise the stack would deepen and the
        // translations pile up for as long as the benchmark runs.
        matrixStackPop();
    }
    state.SetItemsProcessed(state.iterations());
    matrixStackFreeAll();
}
BENCHMARK(BM_MatrixStackVisit);

}  // namespace
