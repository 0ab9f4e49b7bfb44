#include "game/foundation/ui/TQScrollBar.h"

#include <algorithm>

#include "engine/core/director/ZTDirector.h"
#include "engine/render/sprites/ZTSprite.h"

namespace {

constexpr float kCentreWidth = 7;
constexpr float kBarWidth = 9;
constexpr float kCapsLength = 12;  // both caps together

float contentHeightOf(const ZTSprite* sprite) { return sprite ? sprite->contentSize().height : 0; }

}  // namespace

bool TQScrollBar::init() {
    if (!ZTNode::init()) return false;
    // Pieces whose image is missing are left out; the bar keeps its size.
    barCenter_ = ZTSprite::spriteWithFile("ScrollBarCenter.png", CGRectMake(0, 0, kCentreWidth, 25));
    barTop_ = ZTSprite::spriteWithFile("ScrollBarTop.png");
    barBottom_ = ZTSprite::spriteWithFile("ScrollBarBottom.png");
    const float centreHalf = contentHeightOf(barCenter_.get()) / 2;
    if (barCenter_) {
        barCenter_->setPosition(CGPointZero);
        addChild(barCenter_.get());
    }
    if (barBottom_) {
        barBottom_->setPosition(CGPointMake(0, -centreHalf - contentHeightOf(barBottom_.get()) / 2));
        addChild(barBottom_.get());
    }
    if (barTop_) {
        barTop_->setPosition(CGPointMake(0, centreHalf + contentHeightOf(barTop_.get()) / 2));
        addChild(barTop_.get());
    }
    setContentSize(CGSizeMake(kBarWidth, kMinLength));
    return true;
}

void TQScrollBar::setHeight(float length) {
    const float bar = std::max(kMinLength, length);
    float centre = bar - kCapsLength;
    float width = kCentreWidth;
    // The caps' distance from the middle: half the centre on retina screens;
    // on the others the centre is cut from the image at twice the length and
    // the caps are placed by its length over 4.5.
    float capDistance = centre / 2;
    if (ZTDirector::sharedDirector()->isNotRetina()) {
        centre *= 2;
        width *= 2;
        capDistance = centre / 4.5f;
    }
    if (barCenter_) {
        barCenter_->setTextureRect(CGRectMake(0, 0, width, centre));
        barCenter_->setPosition(CGPointZero);
    }
    if (barTop_) barTop_->setPosition(CGPointMake(0, capDistance + contentHeightOf(barTop_.get()) / 2));
    if (barBottom_) barBottom_->setPosition(CGPointMake(0, -capDistance - contentHeightOf(barBottom_.get()) / 2));
    setContentSize(CGSizeMake(kBarWidth, bar));
}
