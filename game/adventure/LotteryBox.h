#pragma once
// LotteryBox: the reveal of a box bought in the item shop, over a darkened
// screen. The box (yellow for the box of items, red for the formation and
// treasure boxes) opens, a light turns slowly over it, and the contents fly
// out: every item of an item box, in rows of five, or the one formation or
// treasure. A pulsing close button comes after the reveal; until then the
// dialog cannot be closed. It plays no sound and leaves the music alone.
//
// Times from the show: the box opens at 0 s; at 0.68 s the light and the
// contents (an item every 0.3 s); the close button at 2.68 s (3.68 s for an
// item box), from when on close removes everything.
//
// One shared instance, made once and never destroyed, shown on a layer with
// show; each show rebuilds its children. While attached it claims and
// swallows every touch at kTouchPriority (its close menu, registered after it
// at the same priority, is asked first), so nothing under it reacts. Closing
// gives the bottom bar its taps back (KWUC allowClickMenu). A list without an
// entry shows no icon, and the dialog still closes after its sequence. When
// the layer it stands on leaves the stage, the dialog comes off with it,
// ended as a close ends it, so it never stays on a screen the game replaced.
//
// The layer is not retained: the dialog is its child while shown.
// Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"

class MiniCard;
class ZTMenu;
class ZTSprite;

class LotteryBox : public ZTLayer {
    ZT_CLASS(LotteryBox)

public:
    static constexpr int kTouchPriority = -131;
    // The box bought: items, a formation, a treasure (any other type is shown as a treasure).
    enum Type { kItems = 0, kFormation = 1, kTreasure = 2 };
    // The reveal's times, in seconds from the show.
    static constexpr float kContentsTime = 0.68f;
    static constexpr float kCloseTime = 2.68f;
    static constexpr float kItemsCloseTime = 3.68f;

    static LotteryBox* sharedLotteryBox();
    bool init() override;

    // Attaches the dialog to the layer (z 0, at (0, 0)) and plays the reveal
    // of the list's entries ("f_id" of an item, formation or treasure):
    // every entry for type 0, only the first for any other type.
    void show(ZTLayer* layer, const nlohmann::json& list, int type);
    // The close button: once the sequence has finished, ends the dialog.
    void close(ZTObject* sender);
    // Removes every revealed icon.
    void cleanAniItemList();

    // Where the k-th icon of an item box comes to stand, its start line at y.
    static CGPoint itemPlace(std::size_t k, float startY);

    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;
    void onExit() override;

    bool canStopAct() const { return canStopAct_; }
    int lotteryType() const { return lotteryType_; }
    ZTLayer* parentLayer() const { return parentLayer_; }
    const std::vector<Ref<MiniCard>>& aniItemList() const { return aniItemList_; }
    MiniCard* lotteryCardIcon() const { return lotteryCardIcon_; }
    ZTSprite* box() const { return box_; }
    ZTSprite* light() const { return light_; }
    ZTMenu* closeMenu() const { return closeMenu_; }

protected:
    ~LotteryBox() override = default;

private:
    void buildChildren(const nlohmann::json& list);
    // The sequence's steps.
    void openBox();
    void revealContents();
    void showClose();
    // Takes the dialog down: actions, icons, children, itself.
    void end();

    CGSize myWinSize_{0, 0};
    ZTLayer* parentLayer_ = nullptr;  // the layer shown on, while attached
    MiniCard* lotteryCardIcon_ = nullptr;  // a child, in aniItemList_
    int lotteryType_ = kItems;
    bool canStopAct_ = false;
    bool ending_ = false;
    std::vector<Ref<MiniCard>> aniItemList_;
    ZTSprite* box_ = nullptr;     // a child
    ZTSprite* light_ = nullptr;   // a child
    ZTMenu* closeMenu_ = nullptr; // a child
};
