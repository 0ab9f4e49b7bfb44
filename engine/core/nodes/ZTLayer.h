#pragma once
// Layers: the window-sized nodes that screens are built from.
//
// ZTLayer adds touch input: with touch enabled it is registered with the
// director's touch dispatcher exactly while it is running, from its onEnter
// (before its children enter) to its onExit (before its children leave), and
// a change of the enable flag, priority, mode or swallowing while running
// re-registers it at once. The accelerometer switch is kept for the game's
// code, but this platform has no accelerometer: the switch only stores its flag.
//
// ZTLayerRGBA adds cascading colour and opacity; ZTLayerColor fills its
// rectangle with one colour, ZTLayerGradient with a two-colour gradient (both
// blend with straight, not premultiplied, alpha); ZTLayerMultiplex shows one of
// several layers at a time.
//
// Initialisation is two-phase with dynamic dispatch throughout: a base class's
// init that calls setContentSize or updateColor reaches the subclass's version.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"
#include "engine/core/nodes/ZTBlendProtocol.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/touch/ZTTouchDelegateProtocol.h"

// Touch modes of a layer.
inline constexpr std::int32_t kZTTouchesAllAtOnce = 0;  // a standard (all-at-once) registration
inline constexpr std::int32_t kZTTouchesOneByOne = 1;   // a targeted (one-by-one) registration

class ZTLayer : public ZTNode, public ZTTouchOneByOneDelegate, public ZTTouchAllAtOnceDelegate {
    ZT_CLASS(ZTLayer)

public:
    // Gives this class and every subclass their own layer() factory (see ZT_CLASS).
    using ZTLayerFamily = void;


    // The node's init; anchor (0.5, 0.5), the director's winSize as content
    // size, ignoreAnchorPointForPosition; touch and accelerometer off, priority
    // 0, all at once, swallowing.
    bool init() override;

    // Registers with the director's touch dispatcher by the touch mode: all at
    // once with touchPriority, or one by one with touchPriority and
    // touchSwallow. Subclasses override it to register differently.
    virtual void registerWithTouchDispatcher();

    bool isTouchEnabled() const { return touchEnabled_; }
    // No effect when unchanged; while running, registers or unregisters at once.
    void setTouchEnabled(bool enabled);
    std::int32_t touchPriority() const { return touchPriority_; }
    // No effect when unchanged; a touch-enabled layer re-registers.
    void setTouchPriority(std::int32_t priority);
    std::int32_t touchMode() const { return touchMode_; }
    void setTouchMode(std::int32_t mode);
    bool touchSwallow() const { return touchSwallow_; }
    void setTouchSwallow(bool swallow);
    // The usual set-up of a layer that takes touches: one by one, at the
    // priority, swallowing them or not, enabled.
    void enableOneByOneTouches(std::int32_t priority, bool swallow);

    // Stored only: no accelerometer on this platform.
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    void setAccelerometerEnabled(bool enabled);
    void setAccelerometerInterval(double interval);

    // Passes the opacity to every direct child that has one; the plain layer
    // keeps none of its own.
    virtual void setOpacity(std::uint8_t opacity);

    // A touch-enabled layer registers before its children enter.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // A touch-enabled layer unregisters before its children leave.
    void onExit() override;

    // Claims every touch (one-by-one mode) unless a subclass decides otherwise.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    // ---- Older names (forward to the operations above) ----
    void setIsTouchEnabled(bool enabled) { setTouchEnabled(enabled); }
    void setIsAccelerometerEnabled(bool enabled) { setAccelerometerEnabled(enabled); }

protected:
    ~ZTLayer() override = default;

    bool touchEnabled_ = false;
    std::int32_t touchPriority_ = 0;
    std::uint8_t touchMode_ = kZTTouchesAllAtOnce;
    bool touchSwallow_ = true;
    bool accelerometerEnabled_ = false;
};

// A layer with cascading colour and opacity (the rules of ZTNodeRGBA).
class ZTLayerRGBA : public ZTLayer, public ZTRGBAProtocol {
    ZT_CLASS(ZTLayerRGBA)

public:

    // The layer's init; opacity 255, white, both cascades off.
    bool init() override;

    ztColor3B color() const override { return rgba_.realColor; }
    void setColor(ztColor3B color) override;
    ztColor3B displayedColor() const override { return rgba_.displayedColor; }
    bool isCascadeColorEnabled() const override { return rgba_.cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { rgba_.cascadeColorEnabled = enabled; }
    void updateDisplayedColor(ztColor3B parentColor) override;

    std::uint8_t opacity() const override { return rgba_.realOpacity; }
    // Replaces the plain layer's forwarding.
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t displayedOpacity() const override { return rgba_.displayedOpacity; }
    bool isCascadeOpacityEnabled() const override { return rgba_.cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { rgba_.cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

protected:
    ~ZTLayerRGBA() override = default;

    ZTRGBAState rgba_;
};

// A layer filled with one colour, drawn as a triangle strip of four vertices
// with "ShaderPositionColor". Vertices change only with the size, colours only
// with colour and opacity, so drawing needs no buffer.
class ZTLayerColor : public ZTLayerRGBA, public ZTBlendProtocol {
    ZT_CLASS(ZTLayerColor)

public:
    static ZTLayerColor* layerWithColor(ztColor4B color, float width, float height);
    // Window-sized.
    static ZTLayerColor* layerWithColor(ztColor4B color);

    // initWithColor((0, 0, 0, 0), winSize).
    bool init() override;
    // Window-sized.
    virtual bool initWithColor(ztColor4B color);
    // Blend (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); colour and opacity from the
    // colour; the vertex colours; the size; the program.
    virtual bool initWithColor(ztColor4B color, float width, float height);

    // Moves the vertices (also when the size is unchanged), then the node's setter.
    void setContentSize(CGSize size) override;
    void changeWidth(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    // Every vertex colour := (displayed r, g, b, displayed opacity) / 255.
    virtual void updateColor();
    void setColor(ztColor3B color) override;
    void setOpacity(std::uint8_t opacity) override;
    // A cascade from the parent recolours the vertices as well.
    void updateDisplayedColor(ztColor3B parentColor) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;

    ztBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ztBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    void draw() override;

    // Vertices (0, 0), (w, 0), (0, h), (w, h) and their colours.
    const ztVertex2F* squareVertices() const { return squareVertices_; }
    const ztColor4F* squareColors() const { return squareColors_; }

protected:
    ~ZTLayerColor() override = default;

    ztVertex2F squareVertices_[4]{};
    ztColor4F squareColors_[4]{};
    ztBlendFunc blendFunc_{0x0302, 0x0303};  // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
};

// A layer filled with a linear gradient: from the start colour (the layer's own
// colour, which cascades) with startOpacity, to endColor (which does not) with
// endOpacity, along vector. With compressedInterpolation the extreme corners
// reach the full start and end colours whatever the direction.
class ZTLayerGradient : public ZTLayerColor {
    ZT_CLASS(ZTLayerGradient)

public:
    static ZTLayerGradient* layerWithColor(ztColor4B start, ztColor4B end);
    static ZTLayerGradient* layerWithColor(ztColor4B start, ztColor4B end, CGPoint vector);

    using ZTLayerColor::initWithColor;
    // initWithColor(opaque black, opaque black).
    bool init() override;
    // Along (0, -1): the start colour at the top, the end colour at the bottom.
    virtual bool initWithColor(ztColor4B start, ztColor4B end);
    // The gradient fields are set before the colour layer's init runs, so its
    // updateColor already computes the gradient.
    virtual bool initWithColor(ztColor4B start, ztColor4B end, CGPoint vector);

    ztColor3B startColor() const { return color(); }
    void setStartColor(ztColor3B color) { setColor(color); }
    ztColor3B endColor() const { return endColor_; }
    void setEndColor(ztColor3B color);
    std::uint8_t startOpacity() const { return startOpacity_; }
    void setStartOpacity(std::uint8_t opacity);
    std::uint8_t endOpacity() const { return endOpacity_; }
    void setEndOpacity(std::uint8_t opacity);
    CGPoint vector() const { return vector_; }
    void setVector(CGPoint vector);
    bool compressedInterpolation() const { return compressedInterpolation_; }
    void setCompressedInterpolation(bool compressed);

    void updateColor() override;

protected:
    ~ZTLayerGradient() override = default;

    ztColor3B endColor_{0, 0, 0};
    std::uint8_t startOpacity_ = 255;
    std::uint8_t endOpacity_ = 255;
    CGPoint vector_{0.0f, -1.0f};
    bool compressedInterpolation_ = true;
};

// Shows one of several layers at a time: the shown layer is its only child
// (added by the multiplex), the others wait in `layers`.
class ZTLayerMultiplex : public ZTLayer {
    ZT_CLASS(ZTLayerMultiplex)

public:
    // Autoreleased; null when the list is empty or holds a null layer.
    static ZTLayerMultiplex* layerWithArray(const std::vector<ZTLayer*>& layers);
    // The layers up to the first null one.
    static ZTLayerMultiplex* layerWithLayers(std::initializer_list<ZTLayer*> layers);

    // The layer's init; layers := a copy of the list; layer 0 shown.
    virtual bool initWithArray(const std::vector<ZTLayer*>& layers);
    // The same with the layers up to the first null one.
    virtual bool initWithLayers(std::initializer_list<ZTLayer*> layers);

    // Removes the shown layer from the children with cleanup (it stays in
    // layers) and shows layer n. An index outside layers, a layer released by
    // switchToAndReleaseMe and a multiplex that refuses structure changes are
    // reported and refused (ZTMisuse.h) before anything changes.
    void switchTo(std::uint32_t n);
    // The same, and the shown layer is also dropped from layers, so it cannot
    // be shown again.
    void switchToAndReleaseMe(std::uint32_t n);

    std::uint32_t enabledLayer() const { return enabledLayer_; }
    // The layers; a released one is null.
    const std::vector<Ref<ZTLayer>>& layers() const { return layers_; }

protected:
    ~ZTLayerMultiplex() override = default;

private:
    // Whether the switch to layer n is refused, after reporting it.
    bool refuseSwitch(std::uint32_t n, const char* operation) const;

    std::uint32_t enabledLayer_ = 0;
    std::vector<Ref<ZTLayer>> layers_;
};
