#pragma once
// DailyLayer: the daily login draw, a scene of its own (no top or bottom bar)
// between the game-server login and the root scene. Nine cards lie face down;
// the player turns as many as the server allows today ("lottery/loginlot"
// "f_count"), each showing the next prize of "f_get_data"; 1.0 s after the
// last allowed tap every other card turns, dimmed, to show "f_all_data" in
// grid order, and 0.5 s after that the confirm button shows. The confirm
// enters the root scene (ScreenServices::rootScene, no transition).
//
// Of the prizes the player turns, money (kind 7) and gold (kind 8) are booked
// into the local player row at once; the other kinds change nothing here, and
// the revealed cards change nothing at all.
//
// The draw always has a way out:
// - a reply CryptMan dealt with (its alert, an error reply) enters the root
//   scene at once; an ended login is left to CryptMan, which leaves the game;
// - a transport failure shows the network alert and the confirm button;
// - the turns are clamped to 1..9 and to the length of "f_get_data"; a reply
//   that leaves no card to turn shows the confirm button at once;
// - a back without an "f_all_data" entry, or a prize of an unknown kind,
//   turns to an empty back (no view, no count).
//
// Touches: the layer takes every touch (priority -128, swallowing); the
// confirm button's menu, registered after it at the same priority, is asked
// first. A card turns when the finger goes down; one touch turns at most one.
//
// Who outlives whom: the layer owns the backs (children, and itemList while
// face down) and the prize views (children of their backs, and cardList).
// The turn actions run on the backs and the reveal on the layer, so they end
// with them. The reply is kept in KWUC cacheDict until cleanList.
// The request holds the layer weakly: a reply after it went is dropped.
//
// Main thread only.

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTScene.h"

class MiniCard;
class ZTMenu;
class ZTSprite;

class DailyLayer : public ZTLayer {
    ZT_CLASS(DailyLayer)

public:
    static constexpr const char* kPageName = "DailyLayer";
    static constexpr const char* kPath = "lottery/loginlot";
    static constexpr const char* kAction = "getList";
    static constexpr int kCards = 9;
    static constexpr int kTouchPriority = -128;
    // Half a turn (narrowing, then widening), the wait before the other cards
    // turn, and the wait from then to the confirm button, in seconds.
    static constexpr float kHalfTurn = 0.3f;
    static constexpr float kRevealDelay = 1.0f;
    static constexpr float kConfirmDelay = 0.5f;
    // The count label's colour, and the dimming of the cards not chosen.
    static constexpr ztColor3B kCountColour{227, 179, 43};
    static constexpr std::uint8_t kMaskOpacity = 95;
    // Prize kinds booked locally when the player turned them.
    static constexpr int kMoneyKind = 7;
    static constexpr int kGoldKind = 8;

    // A new scene holding a new draw, autoreleased.
    static ZTScene* scene();

    bool init() override;
    // cleanList, while the screen still takes changes.
    void onExit() override;

    // Asks for today's draw.
    void loadPage();
    // Lays out the day markers and the nine backs from KWUC cacheDict.
    void showPage();
    // Turns the back (the player's card: the next prize of "f_get_data").
    void flipCard(ZTSprite* back);
    // Turns every back still face down to the prizes of "f_all_data".
    void flipAllCard();
    // The view of a prize (type 1: the player's own, booked locally when
    // money or gold; 0: a revealed one), autoreleased; null for an unknown kind.
    MiniCard* getCardWithType(const nlohmann::json& prize, int type);
    // The confirm: the lists go and the root scene comes.
    void yesButtonClick(ZTObject* sender);
    // Stops and takes away every back and prize view; empties KWUC cacheDict.
    void cleanList();

    void requestFinished(const nlohmann::json& payload);
    void requestFailed();

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    // The cards the player may turn for a reply: "f_count" within 1..9 and
    // within the length of "f_get_data"; 0 when none is left.
    static int turnsOf(const nlohmann::json& reply);
    // The nine back places, in grid order (row by row from the top left).
    static CGPoint backPlace(int k, float winSizeW, float winSizeH);

    int lotteryCount() const { return lotteryCount_; }
    int getCardCount() const { return getCardCount_; }
    const std::vector<Ref<ZTSprite>>& itemList() const { return itemList_; }
    const std::vector<Ref<ZTNode>>& cardList() const { return cardList_; }
    ZTMenu* yesButton() const { return yesButton_; }
    ZTSprite* dayMarker(int k) const { return dayMarkers_[k]; }

protected:
    ~DailyLayer() override = default;

private:
    // The turn of a back to the prize; the mask dims a revealed card.
    void turn(ZTSprite* back, const nlohmann::json& prize, int type);
    void addPrize(ZTSprite* back, const nlohmann::json& prize, int type);
    void showConfirm();

    float winSizeH_ = 0;
    float winSizeW_ = 0;
    float winSizeHFix_ = 0;
    float winSizeHUp_ = 0;
    int lotteryCount_ = 0;
    int getCardCount_ = 0;
    ZTMenu* yesButton_ = nullptr;
    ZTSprite* dayMarkers_[3] = {nullptr, nullptr, nullptr};
    std::vector<Ref<ZTSprite>> itemList_;
    std::vector<Ref<ZTNode>> cardList_;
};
