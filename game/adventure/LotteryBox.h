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
// The dialog's frame (touches, the flight of its icons, the close button,
// the teardown) is LotteryReveal's. Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "game/adventure/LotteryReveal.h"

class MiniCard;
class ZTSprite;

class LotteryBox : public LotteryReveal {
    ZT_CLASS(LotteryBox)

public:
    // The box bought: items, a formation, a treasure (any other type is shown as a treasure).
    enum Type { kItems = 0, kFormation = 1, kTreasure = 2 };
    // The reveal's times, in seconds from the show.
    static constexpr float kContentsTime = 0.68f;
    static constexpr float kCloseTime = 2.68f;
    static constexpr float kItemsCloseTime = 3.68f;

    static LotteryBox* sharedLotteryBox();

    // Attaches the dialog to the layer (z 0, at (0, 0)) and plays the reveal
    // of the list's entries ("f_id" of an item, formation or treasure):
    // every entry for type 0, only the first for any other type.
    void show(ZTLayer* layer, const nlohmann::json& list, int type);
    // The close button: once the sequence has finished, ends the dialog.
    void close(ZTObject* sender);
    // Removes every revealed icon.
    void cleanAniItemList();

    // Where the k-th icon of an item box comes to stand, its start line at y.
    static CGPoint itemPlace(std::size_t k, float startY) { return rowPlace(k, startY); }

    const std::vector<Ref<MiniCard>>& aniItemList() const { return aniItemList_; }
    MiniCard* lotteryCardIcon() const { return lotteryCardIcon_; }
    ZTSprite* box() const { return box_; }
    ZTSprite* light() const { return light_; }

protected:
    ~LotteryBox() override = default;

private:
    void buildChildren(const nlohmann::json& list);
    // The sequence's steps.
    void openBox();
    void revealContents();
    // The icons and the pointers to the children go.
    void dropContents() override;

    MiniCard* lotteryCardIcon_ = nullptr;  // a child, in aniItemList_
    std::vector<Ref<MiniCard>> aniItemList_;
    ZTSprite* box_ = nullptr;     // a child
    ZTSprite* light_ = nullptr;   // a child
};
