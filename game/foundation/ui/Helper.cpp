/*
 * Keeps the screen facts of one shared, mutex-guarded instance and offers layout, text, hashing,
 * outline and animation helpers with it. initWithWinSize fills the fields that cp and setCS later
 * read, so it must run before either gives useful results. The keys and database names come from
 * Settings at each call instead. Both outline methods end in one drawing routine, and the sprite
 * animations share a pattern: wait on the host, then start an endless loop on the sprite if it
 * still lives.
 */
#include "game/foundation/ui/Helper.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/state/Settings.h"
#include "platform/bundle/Bundle.h"
#include "platform/device/DeviceProfile.h"

namespace {
// Made on first use, so a call during another file's static initialisation still finds a ready
// mutex.
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
Ref<Helper>& sharedSlot() {
    static Ref<Helper>* slot = new Ref<Helper>();  // lives as long as the process
    return *slot;
}
}  // namespace

// The slot owns the instance and the caller borrows it: the lock ends on return, so hold a Ref to
// use the pointer past a setSharedHelper call.
Helper* Helper::sharedHelper() {
    const std::lock_guard<std::mutex> lock(sharedMutex());  // one maker, also on concurrent first calls
    Ref<Helper>& shared = sharedSlot();
    if (!shared) {
        // Runs with the lock held, and std::mutex is not recursive: initWithWinSize must not call
        // sharedHelper.
        shared = ztMake<Helper>(
            ZT_INIT(initWithWinSize, ZTDirector::sharedDirector()->winSize(), platform::currentDeviceProfile()));
    }
    return shared.get();
}

void Helper::setSharedHelper(Helper* helper) {
    const std::lock_guard<std::mutex> lock(sharedMutex());
    sharedSlot() = helper;
}

bool Helper::initWithWinSize(CGSize winSize, const platform::DeviceProfile& device) {
    myWinSize_ = winSize;
    is4Inch_ = false;
    isIOS7_ = true;
    winSizeH_ = winSize.height * 0.5f;
    winSizeW_ = winSize.width * 0.5f;
    winSizeHFix_ = 1.0f;
    winSizeWFix_ = 0;
    // Looks at the height alone: a 320 x 568 window matches, the same window turned to 568 x 320
    // does not. It is independent of isiPhone5_, which comes from the pixel mode and is what cp
    // tests.
    if (fmt::format("{:f}", winSize.height) == "568.000000") {
        is4Inch_ = true;
        winSizeHFix_ = 45.0f;
    }
    // strtof reads the leading number only: "6.1.3" gives 6.1 and clears the flag, "7.0.4" gives
    // 7.0 and keeps it. A null, empty or non-numeric version gives 0 and so counts as below 7.
    if (std::strtof(device.systemVersion ? device.systemVersion : "", nullptr) < 7.0f) isIOS7_ = false;
    const int w = device.preferredModeWidth;
    const int h = device.preferredModeHeight;
    // Width and height must both match, in this order, so at most one of the five flags is set.
    // Any other mode leaves all five false, and then cp corrects nothing and setCS halves nothing.
    isiPhone_ = w == 320 && h == 480;
    isiPhoneRetina_ = w == 640 && h == 960;
    isiPhone5_ = w == 640 && h == 1136;
    isiPad_ = w == 768 && h == 1024;
    isiPadRetina_ = w == 1536 && h == 2048;
    return true;
}

// Looked up at each call, so these four follow a change in Settings without a new helper.
const std::string& Helper::userKey() const { return Settings::shared().userKey; }
const std::string& Helper::desKey() const { return Settings::shared().desKey; }
const std::string& Helper::dbName() const { return Settings::shared().dbName; }
const std::string& Helper::userBbName() const { return Settings::shared().userDbName; }

// With a 320 x 568 window on the 640 x 1136 screen, (10, 100) becomes (170, 429) and (10, -100)
// becomes (170, 139); y = 0 gets no shift. The sign test uses the y passed in, also when z makes
// it absolute: (10, 100) is then (10, 145). The early return drops ox and oy too.
CGPoint Helper::cp(float x, float y, float ox, float oy, bool fixed, bool z) const {
    CGPoint p = z ? CGPoint{x, y} : CGPoint{winSizeW_ + x, winSizeH_ + y};
    if (!isiPhone5_ || !fixed) return p;
    if (y > 0) {
        p.y += 45;
    } else if (y < 0) {
        p.y -= 45;
    }
    p.x += ox;
    p.y += oy;
    return p;
}

void Helper::setCS(CGSize size, ZTNode* node) const {
    if (!node) return;
    if (isiPhone_ || (isiPad_ && !isIOS7_)) {
        size.width *= 0.5f;
        size.height *= 0.5f;
    }
    node->setContentSize(size);
}

long long Helper::getTimestamp() const { return static_cast<long long>(std::time(nullptr)); }

std::string Helper::timestampToStr(long long seconds, int type) const {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time whose year does not fit std::tm gives an empty string.
    if (!localtime_r(&t, &local)) return {};
    char text[64];
    const std::size_t n = type == 1 ? std::strftime(text, sizeof text, "%H:%M:%S", &local)
                                    : std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, n);
}

std::string Helper::getMd5HashWithFile(const std::string& name) const {
    const std::string path = platform::Bundle::main().pathForResource(name, "png", "");
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // The extra parentheses keep this from being parsed as a function declaration. The whole file
    // is held in memory while it is hashed.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ztMD5Hex(bytes.data(), bytes.size());
}

std::string Helper::getVipTitle(int level) const {
    if (level < 1 || level > 12) return "VipTitle0";
    return fmt::format("VipTitle{}", level);
}

ZTRenderTexture* Helper::createStroke(ZTSprite* label, float size, ztColor3B color) const {
    return stroke(label, size, color, true);
}

ZTRenderTexture* Helper::createStrokeNoAlpha(ZTSprite* label, float size, ztColor3B color) const {
    return stroke(label, size, color, false);
}

ZTRenderTexture* Helper::stroke(ZTSprite* label, float size, ztColor3B color, bool additive) const {
    const CGSize box = label->contentSize();
    const float w = box.width;
    const float h = box.height;
    ZTRenderTexture* outline = ZTRenderTexture::renderTextureWithWidth(int(w + 2 * size), int(h + 2 * size));
    if (!outline) return nullptr;

    // Everything changed on the label below is saved here and put back after drawing; a further
    // change needs the same. The blend function is restored only when it was replaced.
    const CGPoint position = label->position();
    const ztColor3B savedColor = label->color();
    const bool visible = label->isVisible();
    const ztBlendFunc savedBlend = label->blendFunc();

    label->setColor(color);
    label->setVisible(true);
    // The copies add up.
    if (additive) label->setBlendFunc(ztBlendFunc{GL_SRC_ALPHA, GL_ONE});

    const CGPoint anchor = label->anchorPoint();
    // The label's anchor point within the texture, shifted in by the margin. For an unscaled label
    // 100 wide with anchor 0.5 and size 2, cx is 52 and the copies reach from 0 to 104, the full
    // texture width.
    const float cx = w * anchor.x + size;
    const float cy = h * anchor.y + size;
    outline->begin();
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const float radians = float(degrees) * kZTRadiansPerDegree;
        label->setPosition(CGPointMake(float(cx + size * std::sin(double(radians))),
                                       float(cy + size * std::cos(double(radians)))));
        label->visit();
    }
    outline->end();

    label->setPosition(position);
    label->setColor(savedColor);
    if (additive) label->setBlendFunc(savedBlend);
    label->setVisible(visible);

    // Turns the anchor position into the centre: width 100, anchor 0 and position 10 give 10 - (0
    // - 50) = 60.
    outline->setPosition(
        CGPointMake(position.x - (w * anchor.x - w / 2), position.y - (h * anchor.y - h / 2)));
    return outline;
}

namespace {

// After the delay on the host, the block (which must not outlive the sprites: it holds them weakly).
void afterDelay(ZTNode* host, float delay, std::function<void()> block) {
    host->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(delay), ZTCallBlock::actionWithBlock(std::move(block))}));
}

ZTFiniteTimeAction* together(ZTFiniteTimeAction* a, ZTFiniteTimeAction* b) { return ZTSpawn::actions({a, b}); }
ZTFiniteTimeAction* together(ZTFiniteTimeAction* a, ZTFiniteTimeAction* b, ZTFiniteTimeAction* c) {
    return ZTSpawn::actions({a, b, c});
}

// One round must end in the state it began with, or the loop would jump at each repeat; the
// callers use absolute targets, so rounds do not drift.
void forever(ZTNode* sprite, ZTFiniteTimeAction* one, ZTFiniteTimeAction* two) {
    sprite->runAction(ZTRepeatForever::actionWithAction(static_cast<ZTActionInterval*>(ZTSequence::actions({one, two}))));
}

}  // namespace

void Helper::spriteScaleAni(ZTNode* host, ZTNode* sprite, float dt, bool play) const {
    if (!play) {
        sprite->stopAllActions();
        return;
    }
    // Held weakly through the delay and locked when it ends, so a sprite destroyed meanwhile
    // simply starts no loop.
    ZTWeak<ZTNode> target(sprite);
    afterDelay(host, dt, [target] {
        if (Ref<ZTNode> s = target.lock()) {
            forever(s.get(), together(ZTFadeTo::actionWithDuration(1.0f, 150), ZTScaleTo::actionWithDuration(1.0f, 0.8f)),
                    together(ZTFadeTo::actionWithDuration(1.0f, 255), ZTScaleTo::actionWithDuration(1.0f, 1.0f)));
        }
    });
}

void Helper::spriteBreathing(ZTNode* host, ZTNode* sprite, float scale, float to, float dt, float pdt,
                             bool play) const {
    if (!play) {
        sprite->stopAllActions();
        return;
    }
    // The scale is read now but the position only after the delay, so a sprite moved meanwhile
    // breathes round its new place. Call this at the resting scale: a value read in mid-breath
    // would become the new base.
    const float k = sprite->scale();
    ZTWeak<ZTNode> target(sprite);
    afterDelay(host, pdt, [target, k, scale, to, dt] {
        if (Ref<ZTNode> s = target.lock()) {
            const CGPoint p = s->position();
            forever(s.get(),
                    together(ZTMoveTo::actionWithDuration(dt, CGPointMake(p.x, p.y + to)),
                             ZTScaleTo::actionWithDuration(dt, k + scale)),
                    together(ZTMoveTo::actionWithDuration(dt, p), ZTScaleTo::actionWithDuration(dt, k)));
        }
    });
}

void Helper::spriteBreathingAlternate(ZTNode* host, ZTSprite* sprite, ZTSprite* other, float scale, float to,
                                      float dt, float pdt, bool play) const {
    if (!play) {
        sprite->stopAllActions();
        other->stopAllActions();
        return;
    }
    // Lined up at once, so the two already coincide during the delay.
    other->setScale(sprite->scale());
    other->setPosition(sprite->position());
    ZTWeak<ZTSprite> first(sprite);
    ZTWeak<ZTSprite> second(other);
    afterDelay(host, pdt, [first, second, scale, to, dt] {
        Ref<ZTSprite> a = first.lock();
        Ref<ZTSprite> b = second.lock();
        // Both loops start in this one block from the same p, k and dt, which keeps the sprites in
        // step; with either one gone, neither starts.
        if (!a || !b) return;
        const CGPoint p = a->position();
        const float k = a->scale();
        const CGPoint up = CGPointMake(p.x, p.y + to);
        forever(a.get(), together(ZTMoveTo::actionWithDuration(dt, up), ZTScaleTo::actionWithDuration(dt, k + scale)),
                together(ZTMoveTo::actionWithDuration(dt, p), ZTScaleTo::actionWithDuration(dt, k)));
        forever(b.get(),
                together(ZTFadeTo::actionWithDuration(dt, 255), ZTMoveTo::actionWithDuration(dt, up),
                         ZTScaleTo::actionWithDuration(dt, k + scale)),
                together(ZTFadeTo::actionWithDuration(dt, 0), ZTMoveTo::actionWithDuration(dt, p),
                         ZTScaleTo::actionWithDuration(dt, k)));
    });
}

void Helper::spriteHeartbeat(ZTNode* host, ZTNode* sprite, float scale, float pdt, bool play) const {
    if (!play) {
        sprite->stopAllActions();
        return;
    }
    // The scale that each beat returns to. With k = 1 and scale = 0.2 a round goes 1.2, 1, 1.2, 1
    // in 0.54 s, and with the pause lasts 2.74 s.
    const float k = sprite->scale();
    ZTWeak<ZTNode> target(sprite);
    afterDelay(host, pdt, [target, k, scale] {
        if (Ref<ZTNode> s = target.lock()) {
            ZTFiniteTimeAction* beat = ZTSequence::actions(
                {ZTScaleTo::actionWithDuration(0.135f, k + scale), ZTScaleTo::actionWithDuration(0.135f, k),
                 ZTScaleTo::actionWithDuration(0.135f, k + scale), ZTScaleTo::actionWithDuration(0.135f, k)});
            forever(s.get(), beat, ZTDelayTime::actionWithDuration(2.2f));
        }
    });
}
