// Older operation names of the rendering layer: each only forwards to the current one.

#include "engine/render/ZTAnimate.h"
#include "engine/render/ZTAnimation.h"
#include "engine/render/ZTSprite.h"
#include "engine/render/ZTSpriteBatchNode.h"
#include "engine/render/ZTTexture2D.h"

// ---- ZTAnimate ---------------------------------------------------------------------------

namespace {
// A copy of the animation with the flag, so the one given stays as it is.
ZTAnimation* animationRestoring(ZTAnimation* animation, bool restoreOriginalFrame) {
    if (!animation) return nullptr;
    ZTAnimation* copy = animation->copy();
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return copy;
}
}  // namespace

ZTAnimate* ZTAnimate::actionWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithAnimation, animation, restoreOriginalFrame));
}

bool ZTAnimate::initWithAnimation(ZTAnimation* animation, bool restoreOriginalFrame) {
    return initWithAnimation(animationRestoring(animation, restoreOriginalFrame));
}

ZTAnimate* ZTAnimate::actionWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    return ztCreate<ZTAnimate>(ZT_INIT(initWithDuration, duration, animation, restoreOriginalFrame));
}

bool ZTAnimate::initWithDuration(float duration, ZTAnimation* animation, bool restoreOriginalFrame) {
    ZTAnimation* copy = animationRestoring(animation, restoreOriginalFrame);
    if (copy && !copy->frames().empty())
        copy->setDelayPerUnit(duration / static_cast<float>(copy->frames().size()));
    return initWithAnimation(copy);
}

// ---- ZTAnimation ---------------------------------------------------------------------------

ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames) {
    return animationWithSpriteFrames(frames);
}

ZTAnimation* ZTAnimation::animationWithFrames(const std::vector<ZTSpriteFrame*>& frames, float delay) {
    return animationWithSpriteFrames(frames, delay);
}

// ---- ZTSprite ------------------------------------------------------------------------------

ZTSprite* ZTSprite::spriteWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    return ztCreate<ZTSprite>(ZT_INIT(initWithBatchNode, batchNode, rect));
}

bool ZTSprite::initWithBatchNode(ZTSpriteBatchNode* batchNode, CGRect rect) {
    if (!initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
    setBatchNode(batchNode);
    return true;
}

// ---- ZTTexture2D ---------------------------------------------------------------------------

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 const std::string& fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop);
}

bool ZTTexture2D::initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                 ztLineBreakMode lineBreakMode, const std::string& fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kZTVerticalTextAlignmentTop,
                          lineBreakMode);
}
