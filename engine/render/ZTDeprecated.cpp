// Older operation names of the rendering layer: each only forwards to the current one.

#include "engine/render/ZTAnimate.h"
#include "engine/render/ZTAnimation.h"
#include "engine/render/ZTSprite.h"
#include "engine/render/ZTSpriteBatchNode.h"
#include "engine/render/ZTTexture2D.h"
#include "engine/render/ZTTiledGridActions.h"

// ---- ZTAnimate ---------------------------------------------------------------------------

namespace {
// A copy of the animation with the flag, so the one given stays as it is.
ZTAnimation* animationRestoring(ZTAnimation* animation, bool restoreOriginalFrame) {
    // A null animation is passed on as null, so the one-argument initialiser decides what happens
    // with it.
    if (!animation) return nullptr;
    // Both the flag here and the delay in initWithDuration are set on this copy, so other actions
    // sharing the caller's animation do not see them change.
    ZTAnimation* copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return copy;
}
}  // namespace

ZTAnimate* ZTAnimate::actionWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    // ZT_INIT names the two-argument initialiser below, so the copy is made there and not in this
    // factory.
    return ztCreate<ZTAnimate>(ZT_INIT(initWithAnimation, animation, restoreOriginalFrame));
}

bool ZTAnimate::initWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    // With a single argument this reaches the current initialiser, which receives the copy and not
    // the caller's animation.
    return initWithAnimation(animationRestoring(animation, restoreOriginalFrame));
}

ZTAnimate* ZTAnimate::actionWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithDuration, duration, animation, restoreOriginalFrame));
}

// Spreads the duration evenly by counting each frame as one unit: 2 seconds over 8 frames gives a
// delay of 0.25 per unit. The frames themselves are left as they are.
bool ZTAnimate::initWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    ZTAnimation* copy = animationRestoring(animation, restoreOriginalFrame);
    // Without frames the division would be by zero, so an empty animation keeps its own delay and
    // the duration goes unused.
    if (copy && !copy->frames().empty())
        copy->setDelayPerUnit(duration / static_cast<float>(copy->frames().size()));
    return initWithAnimation(copy);
}

// ---- ZTAnimation ---------------------------------------------------------------------------

ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames) {
    // No delay is passed, so the one the animation gets is chosen by animationWithSpriteFrames.
    return animationWithSpriteFrames(frames);
}

ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
    // The delay goes through unchanged; it is not a total to be divided by the frame count, unlike
    // the duration in ZTAnimate::initWithDuration.
    return animationWithSpriteFrames(frames, delay);
}

// ---- ZTSprite ------------------------------------------------------------------------------

ZTSprite* ZTSprite::spriteWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    return ztCreate<ZTSprite>(ZT_INIT(initWithBatchNode, batchNode, rect));
}

bool ZTSprite::initWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    // The texture comes from the batch node, so the rectangle refers to that texture. A null batch
    // node passes a null texture, and initWithTexture decides whether that fails.
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    // Reached only once the texture is set up, so a failed initialisation never ties the sprite to
    // the batch node. Nothing here adds the sprite as a child of it.
    setBatchNode(batchNode);
    return true;
}

// ---- ZTTexture2D ---------------------------------------------------------------------------

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 const std::string& fontName, float fontSize) {
    // The font name in second place selects the current overload, where the older order has the
    // dimensions. The older form has no vertical alignment, so the text is fixed to the top.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop);
}

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 ztLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
    // Same reordering, but the line break mode moves from the middle to the very end, behind the
    // fixed top alignment.
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop,
                          lineBreakMode);
}

// ---- Grid effects: the grid size and duration came last ----------------------------------

ZTWaves3D* ZTWaves3D::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
// The last two arguments move to the front and the rest keep their order: (5, 40, {15, 10}, 3)
// becomes (3, {15, 10}, 5, 40). Amplitude and duration are both floats, so exchanging them would
// still compile.
bool ZTWaves3D::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

// Like the other factories in this group, it goes to actionWithDuration directly and does not call
// the older initialiser next to it.
ZTLiquid* ZTLiquid::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
bool ZTLiquid::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

ZTWavesTiles3D* ZTWavesTiles3D::actionWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude); }
// The wave count is an integer and the amplitude a float; they convert into each other silently,
// so their order in the call has to be kept by hand.
bool ZTWavesTiles3D::initWithWaves(std::uint32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude); }

ZTLens3D* ZTLens3D::actionWithPosition(CGPoint position, float radius, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, radius); }
// Radius and duration are both floats: (position, 240, {15, 10}, 2) must arrive as (2, {15, 10},
// position, 240).
bool ZTLens3D::initWithPosition(CGPoint position, float radius, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, radius); }

ZTRipple3D* ZTRipple3D::actionWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, radius, waves, amplitude); }
// The wave count is signed here, unlike in the other wave effects of this group, and sits between
// radius and amplitude.
bool ZTRipple3D::initWithPosition(CGPoint position, float radius, std::int32_t waves, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, radius, waves, amplitude); }

ZTShaky3D* ZTShaky3D::actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shakeZ); }
// Range and shakeZ convert into each other silently: exchanged, a range of 5 would turn into true
// and the flag into a range of 0 or 1.
bool ZTShaky3D::initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shakeZ); }

ZTShakyTiles3D* ZTShakyTiles3D::actionWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shakeZ); }
bool ZTShakyTiles3D::initWithRange(std::int32_t range, bool shakeZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shakeZ); }

ZTShatteredTiles3D* ZTShatteredTiles3D::actionWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, range, shatterZ); }
// The flag is shatterZ here, in the place where the shaky effects take shakeZ.
bool ZTShatteredTiles3D::initWithRange(std::int32_t range, bool shatterZ, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, range, shatterZ); }

ZTWaves* ZTWaves::actionWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); }
// The two flags are adjacent and of one type, so the compiler cannot notice an exchange;
// horizontal comes before vertical in both orders.
bool ZTWaves::initWithWaves(std::uint32_t waves, float amplitude, bool horizontal, bool vertical, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical); }

ZTTwirl* ZTTwirl::actionWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, position, twirls, amplitude); }
// The centre stays ahead of the twirl count and amplitude; only grid size and duration change
// places with them.
bool ZTTwirl::initWithPosition(CGPoint position, std::uint32_t twirls, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, position, twirls, amplitude); }

ZTShuffleTiles* ZTShuffleTiles::actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, seed); }
// The seed is handed on as given, with no value singled out here.
bool ZTShuffleTiles::initWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, seed); }

ZTTurnOffTiles* ZTTurnOffTiles::actionWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, seed); }
// Seed and duration are both numbers, so the duration has to be moved to the front explicitly: (7,
// {16, 12}, 2) becomes (2, {16, 12}, 7).
bool ZTTurnOffTiles::initWithSeed(std::uint32_t seed, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, seed); }

ZTJumpTiles3D* ZTJumpTiles3D::actionWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration) { return actionWithDuration(duration, gridSize, jumps, amplitude); }
// Jumps take the place that the wave count has in the wave effects, followed by the amplitude.
bool ZTJumpTiles3D::initWithJumps(std::uint32_t jumps, float amplitude, CGSize gridSize, float duration) { return initWithDuration(duration, gridSize, jumps, amplitude); }

ZTSplitRows* ZTSplitRows::actionWithRows(std::uint32_t rows, float duration) { return actionWithDuration(duration, rows); }
// There is no grid size to pass, only two numbers that swap places. Forwarded unswapped, 4 rows
// over 2.5 seconds would become 2 rows over 4 seconds, and it would still compile.
bool ZTSplitRows::initWithRows(std::uint32_t rows, float duration) { return initWithDuration(duration, rows); }

ZTSplitCols* ZTSplitCols::actionWithCols(std::uint32_t cols, float duration) { return actionWithDuration(duration, cols); }
// Same swap as for the rows: (6, 1.5) becomes (1.5, 6), duration first.
bool ZTSplitCols::initWithCols(std::uint32_t cols, float duration) { return initWithDuration(duration, cols); }
