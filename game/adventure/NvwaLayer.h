#pragma once
// NvwaLayer: the goddess-worship page of the adventure hub. One button bows
// to the goddess ("activity/Nvwa"); the server counts the visits and, when a
// visit completes the run of three or five days ("f_need_count"), sends
// prizes, of which the page reveals the first: a turning light, the prize's
// icon (by "f_type": 0 a card, 1 a treasure, 2 a formation, 3 to 5 the same
// marked broken, 6 an item, 7 premium currency, 8 a bag of silver) and its
// amount "x<n>". A touch that ends anywhere takes the reveal down. A prize of
// any other type has no icon: nothing is revealed for it.
//
// The head band says "叩拜三天,女娲显灵" ("五" for any run but 3) and the visits
// "已参拜<times>/<need>次". The button is on while the day's visits
// ("f_count" of "f_limit_count") are not used up; otherwise the goddess shows
// her second pose. After a visit the goddess comes down (her animation at
// 1.672 times her size, then the second pose) and the button goes off until
// the page is built again.
//
// Requests put their wait overlay and alerts on KWUC rootLayer (the page
// itself when there is none); a reply after the page went is dropped. While a
// visit runs no other is sent; a failed visit (network alert) or a refused one
// (the server's text) changes nothing else, so the player may try again.
// Without the event's row in the game database the intro is skipped and the
// button stays off.
//
// Touches: claimed at priority 0 without swallowing. The page reports the
// page view "NvwaLayer". It owns the reveal layer. Main thread only.

#include <nlohmann/json.hpp>

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/ui/ScreenKit.h"

class MiniCard;
class ZTMenuItemImage;
class ZTSprite;

class NvwaLayer : public ZTLayer {
    ZT_CLASS(NvwaLayer)

public:
    static constexpr const char* kInfoPath = "activity/NvwaInfo";
    static constexpr const char* kVisitPath = "activity/Nvwa";
    static constexpr ztColor3B kGold{227, 179, 43};
    static constexpr float kGoddessScale = 1.672f;

    static NvwaLayer* layer();
    bool init() override;
    void onExit() override;

    void loadPage();
    void requestFinished(const nlohmann::json& payload);
    // The head band of the event's record, the button by the info reply's visits.
    void showIntro(const nlohmann::json& record, const nlohmann::json& reply);
    void baiButtonClick(ZTObject* button);
    void visitFinished(const nlohmann::json& payload);
    // The reveal of a prize; nothing for a prize without an icon.
    void showPrize(const nlohmann::json& prize);
    // The icon of a prize by its type (autoreleased); null for a type outside 0 to 8.
    static MiniCard* getCardWithType(const nlohmann::json& prize);
    // "叩拜三天,女娲显灵" for a run of 3 days, "五" otherwise.
    static std::string introText(int needCount);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void ztTouchEnded(ZTTouch* touch, ZTEvent* event) override;

    bool canVisit() const { return canVisit_; }
    bool getPrize() const { return getPrize_; }
    bool visiting() const { return visiting_; }
    ZTMenuItemImage* baiMenuItem() const { return baiMenuItem_; }
    ZTSprite* nvwaSprite() const { return nvwaSprite_; }
    ZTLabelTTF* sTimeLabel() const { return sTime_.label; }
    ZTLayer* showPrizeLayer() const { return showPrizeLayer_; }

protected:
    ~NvwaLayer() override = default;

private:
    void dismissPrize();

    ZTLayer* showPrizeLayer_ = nullptr;       // a child while a prize is shown
    ZTSprite* nvwaSprite_ = nullptr;          // a child
    ZTMenuItemImage* baiMenuItem_ = nullptr;  // in its menu, a child
    ui::StrokedLabel sTime_;                  // children once the intro is up
    bool canVisit_ = false;
    bool getPrize_ = false;
    bool visiting_ = false;
};
