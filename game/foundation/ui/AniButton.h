#pragma once
// AniButton: the game's own touch button. One sprite shows the enabled,
// disabled and pressed frames; an optional label with an optional outline;
// an optional idle animation with a light sweep that repeats after a random
// pause of 2.0 to 5.9 s. It claims every touch at its priority (-128 unless
// set) without swallowing, so it sees the end of every touch; it acts only
// when enabled, visible and hit. A completed tap (no movement) calls the
// selector on the commander with the button; the press shrinks the face to
// 0.9 and the release bounces it back. With useWorldPoint the tutorial's
// assigned point stands in for the finger; after a tap the assigned touch is
// cleared in either mode. A new button is disabled until setIsEnabled(true).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTLayer.h"

class ZTAnimation;
class ZTSprite;

class AniButton : public ZTLayer {
    ZT_CLASS(AniButton)

public:
    using Selector = ZTSelector<void(ZTObject*)>;
    // The pause before the next idle cycle for a draw of 0 to 59.
    static float idlePause(std::uint32_t draw);

    static AniButton* loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const std::string& click, const Selector& selector);
    static AniButton* loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const Selector& selector);
    static AniButton* loadButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                 const std::string& click, const Selector& selector, const std::string& tag);
    static AniButton* loadButtonWithAni(ZTObject* commander, const std::string& normal, const std::string& disabled,
                                        const Selector& selector, const std::string& ani);
    static AniButton* loadButtonWithLabel(ZTObject* commander, const std::string& str, ztColor3B strColor,
                                          ztColor3B derColor, const std::string& normal, const std::string& disabled,
                                          const std::string& click, const Selector& selector,
                                          const std::string& tag);
    static AniButton* loadButtonWithLabelNoDer(ZTObject* commander, const std::string& str, ztColor3B strColor,
                                               const std::string& normal, const std::string& disabled,
                                               const std::string& click, const Selector& selector,
                                               const std::string& tag);

    // The designated initialiser.
    bool initButton(ZTObject* commander, const std::string& normal, const std::string& disabled,
                    const std::string& click, const Selector& selector, const std::string& tag,
                    const std::string& ani, bool useAni, const std::string& str, ztColor3B strColor,
                    ztColor3B derColor, bool useStr, bool useDer);

    void setIsEnabled(bool enabled);
    bool isBtnEnabled() const { return isBtnEnabled_; }
    void setClickScale(bool scale) { clickScale_ = scale; }
    // One idle cycle (also the timer's selector).
    void playAni(float dt);
    void close();
    const std::string& selectTag() const { return selectTag_; }
    void setSelectTag(const std::string& tag) { selectTag_ = tag; }
    bool useWorldPoint() const { return useWorldPoint_; }
    void setUseWorldPoint(bool use) { useWorldPoint_ = use; }
    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    ZTSprite* normalSprite() const { return normalSprite_.get(); }
    ZTSprite* lightSprite() const { return lightSprite_.get(); }
    // The random draw of the idle pause (tests set a fixed one).
    void setDraw(std::function<std::uint32_t()> draw) { draw_ = std::move(draw); }

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchMoved(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

protected:
    ~AniButton() override = default;

private:
    bool hits(ZTTouch* touch);
    void showFrame(const std::string& name);
    void scaleFaces(bool press);

    ZTWeak<ZTObject> parentCommander_;
    Ref<ZTSprite> normalSprite_;
    Ref<ZTAnimation> normalAni_;
    std::string enabledSprite_, disabledSprite_, clickSprite_;
    Selector callSelector_;
    Ref<ZTNode> labelLayer_;
    Ref<ZTSprite> lightSprite_;
    Ref<ZTAnimation> lightAni_;
    bool clickScale_ = true;
    bool isBtnEnabled_ = false;
    bool isDown_ = false;
    bool isClick_ = false;
    bool isUsedAni_ = false, isUsedStr_ = false, isUsedDer_ = false;
    bool running_ = false;
    bool useWorldPoint_ = false;
    std::string selectTag_;
    std::function<std::uint32_t()> draw_;
};
