#pragma once
// CardView: what the three card views (MiniCard, SmallCard, MiddleCard) share.
//
// A view stacks its background (z 1, also the touch area), the downloadable
// art (z 2, a FileMan node: the art type's placeholder first, the downloaded
// picture once it is in) and the frame over it (z 3). It
// is a tappable cell (TapCell): it never swallows, so a list scrolling under
// it drags and the touch is then no tap.
//
// The record it shows is shared (CardRecordRef), not copied: a change made
// through the card detail pop-up (the lock flag) is seen by every holder.
//
// A tap reports to the parent layer (held weakly: a layer that is gone, or
// one that does not implement the view's receiver interface, gets nothing)
// and, when the host named a layer for it, opens the card detail pop-up
// there. The pop-ups are reached through CardPopUps (the card and item
// detail pop-ups by default; a test may stand in for them; cleared, a tap
// only reports).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/TapCell.h"

class ZTSprite;

using CardRecordRef = std::shared_ptr<nlohmann::json>;

// The detail pop-ups the views open on a tap: the record, the layer to open
// on, the commander that receives the pop-up's reports (may be null).
struct CardPopUps {
    using Show = std::function<void(const CardRecordRef& record, ZTLayer* layer, ZTObject* commander)>;
    static Show& bigCard();    // the card detail pop-up
    static Show& otherCard();  // the item detail pop-up
};

class CardView : public TapCell {
    ZT_CLASS(CardView)

public:
    // The record shown (null for the item and frame-name icons unless the host
    // sets one). Replacing it does not redraw the view.
    const CardRecordRef& thisCardDict() const { return record_; }
    void setThisCardDict(CardRecordRef record) { record_ = std::move(record); }
    void setThisCardDict(nlohmann::json record) { record_ = std::make_shared<nlohmann::json>(std::move(record)); }

    // The layer that receives the tap call-backs (held weakly).
    void setParentLayer(ZTLayer* layer) { parentLayer_ = layer; }
    ZTLayer* parentLayer() const { return parentLayer_.get(); }
    // When set, a tap opens the card detail pop-up on this layer (held weakly).
    void setBigCardTrigger(ZTLayer* layer) { bigCardTrigger_ = layer; }

    // The broken-piece mask over the art (z 3); false takes it away.
    void setBroken(bool broken);
    bool isBroken() const { return broken_; }

    // Off for good: the view leaves the touch dispatcher now and on every later entry.
    void setDisableDispatcher() { setTouchEnabled(false); }

    // Passed on to every child that takes an opacity (the art passes it to its picture).
    void setOpacity(std::uint8_t opacity);

    ZTSprite* cardBg() const { return cardBg_; }
    ZTNode* cardSprite() const { return cardSprite_; }
    ZTSprite* cardFrame() const { return cardFrame_; }
    ZTSprite* brokenSprite() const { return brokenSprite_; }

protected:
    ~CardView() override = default;

    // The record's string under the key ("" when absent).
    static std::string text(const nlohmann::json& record, const char* key);
    static bool has(const nlohmann::json& record, const char* key);
    // A record's art of one size, by key prefix ("f_icard", "f_small", ...):
    // its "_img", "_md5", "_frame" and "_bg".
    struct Art {
        std::string img, md5, frame, bg;
    };
    static Art artOf(const nlohmann::json& record, const std::string& prefix);

    // Background, art (a FileMan node of the art type) and frame.
    void build(const std::string& bg, const std::string& img, const std::string& md5, const std::string& frame,
               int artType);
    // The upgrade badge of "f_upgrade": sprite at `at`, label at `labelAt`.
    void showUpgradeBadge(CGPoint at, CGPoint labelAt);

    bool cellHits(ZTTouch* touch) override;
    // Opens the card detail pop-up when allowed and the record has the big art.
    void openBigCard(ZTObject* commander);

    const char* brokenFrame_ = "ICardMask";
    bool edgesIncluded_ = true;
    ZTSprite* cardBg_ = nullptr;  // children: live as long as the view
    ZTNode* cardSprite_ = nullptr;
    ZTSprite* cardFrame_ = nullptr;
    ZTSprite* brokenSprite_ = nullptr;
    ZTWeak<ZTLayer> parentLayer_;
    ZTWeak<ZTLayer> bigCardTrigger_;
    CardRecordRef record_;
    bool broken_ = false;
};
