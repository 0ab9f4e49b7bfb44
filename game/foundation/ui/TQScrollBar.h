#pragma once
// TQScrollBar: the moving bar of the list scroller's track, three pieces
// ("ScrollBarTop.png", "ScrollBarCenter.png", "ScrollBarBottom.png"). The
// bar's position is the middle of its centre piece; its content size is
// (9, bar length). The centre piece is cut to the length less the two 6-point
// caps, which sit directly above and below it.
//
// Main thread only.

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTNode.h"

class ZTSprite;

class TQScrollBar : public ZTNode {
    ZT_CLASS(TQScrollBar)

public:
    // The shortest bar, in points.
    static constexpr float kMinLength = 37;

    // The three pieces around a 25-point centre: a bar of 37 points.
    bool init() override;
    // Resizes the bar to the length (at least 37 points).
    void setHeight(float length);

    ZTSprite* barTop() const { return barTop_.get(); }
    ZTSprite* barCenter() const { return barCenter_.get(); }
    ZTSprite* barBottom() const { return barBottom_.get(); }

protected:
    ~TQScrollBar() override = default;

private:
    Ref<ZTSprite> barTop_;
    Ref<ZTSprite> barCenter_;
    Ref<ZTSprite> barBottom_;
};
