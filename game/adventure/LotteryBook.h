#pragma once
// LotteryBook: the reveal of the card lottery's draws, over a darkened
// screen. A book opens (the plain book of the trial-point draw, the golden
// book of the premium draws), lights play over it and the drawn cards fly out
// of it: the one card of a single draw, or the cards of a ten-card draw in
// rows of five. A pulsing close button comes after the reveal; until then the
// dialog cannot be closed. The music pauses for the reveal, the lottery sound
// plays, and the music resumes when the close button shows.
//
// Times from the show: the book opens at 0 s; the book light at 0.68 s; the
// background light and the cards at 0.78 s (a card every 0.3 s for a ten-card
// draw); the close button at 2.78 s (3.78 s for a ten-card draw), from when on
// close removes everything.
//
// One shared instance, made once and never destroyed. The card lottery warms
// it up once with preload (a hidden dry run that loads the art and starts
// every animation once, gone 0.08 s later) and shows it with show; each show
// rebuilds its children. While attached it claims and swallows every touch at
// kTouchPriority; its close menu and its cards, registered after it at the
// same priority, are asked first (a tapped card opens its detail pop-up on
// KWUC rootLayer). Closing gives the bottom bar its taps back (KWUC
// allowClickMenu) and tells the tutorial. A list without an entry shows no
// card, and the dialog still closes after its sequence. When the layer it
// stands on leaves the stage, the dialog comes off with it, ended as a close
// ends it (the music resumed if the reveal had paused it), so it never stays
// on a screen the game replaced.
//
// The dialog's frame (touches, the flight of its cards, the close button,
// the teardown) is LotteryReveal's. Main thread only.

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/base/Ref.h"
#include "game/adventure/LotteryReveal.h"

class MiddleCard;
class ZTSprite;

class LotteryBook : public LotteryReveal {
    ZT_CLASS(LotteryBook)

public:
    // The draw shown: trial points, one premium card, ten premium cards.
    enum Type { kPveScore = 0, kMoneyOnce = 1, kMoneyTen = 2 };
    // The reveal's times, in seconds from the show.
    static constexpr float kBookLightTime = 0.68f;
    static constexpr float kCardsTime = 0.78f;
    static constexpr float kCloseTime = 2.78f;
    static constexpr float kTenCloseTime = 3.78f;
    // How long the dry run stays attached.
    static constexpr float kPreloadTime = 0.08f;

    static LotteryBook* sharedLotteryBook();

    // The hidden dry run on the layer (nothing while a reveal is shown).
    void preload(ZTLayer* layer);
    // Attaches the dialog to the layer (z 0, at (0, 0)) and plays the reveal
    // of the list's cards ("f_id" of a system card): every entry for type 2,
    // only the first for any other type.
    void show(ZTLayer* layer, const nlohmann::json& list, int type);
    // The close button: once the sequence has finished, ends the dialog.
    void close(ZTObject* sender);
    // Remove the cards of one list from the dialog and empty it.
    void cleanItemList();
    void cleanItemOtherList();

    // The offset of the book's line from the window's middle: -37, or -48 on
    // a window 568 points high.
    static float bookOffset(float winHeight);
    // Where the k-th card of a ten-card draw comes to stand, its start line at y.
    static CGPoint cardPlace(std::size_t k, float startY) { return rowPlace(k, startY); }

    bool isPreloading() const { return preloading_; }
    const std::vector<Ref<MiddleCard>>& itemList() const { return itemList_; }
    const std::vector<Ref<MiddleCard>>& itemOtherList() const { return itemOtherList_; }
    MiddleCard* lotteryCardIcon() const { return lotteryCardIcon_; }
    ZTSprite* book() const { return book_; }
    ZTSprite* bookLight() const { return bookLight_; }
    ZTSprite* bgLight() const { return bgLight_; }

protected:
    ~LotteryBook() override = default;

private:
    // The art, once: the lights' and both books' sheets and animations.
    static void loadArt();
    void measureWindow();
    void buildChildren(const nlohmann::json& list);
    ZTMenu* addCloseMenu(float dy);
    // The sequence's steps.
    void openBook();
    void lightBook();
    void revealCards();
    void showClose();
    // The music given back if the reveal paused it.
    void resumeMusic();
    // The music, the cards and the pointers to the children (end's part).
    void dropContents() override;
    // Ends the dry run, or the reveal.
    void leaveStage() override;
    void endPreload();

    float resetWinSizeHeight_ = 1;
    float resetWinSizeHeightUp_ = 0;
    MiddleCard* lotteryCardIcon_ = nullptr;  // a child, in itemOtherList_
    bool preloading_ = false;
    bool musicPaused_ = false;  // the reveal paused the music and has not resumed it
    std::vector<Ref<MiddleCard>> itemList_;
    std::vector<Ref<MiddleCard>> itemOtherList_;
    ZTSprite* book_ = nullptr;       // a child
    ZTSprite* bookLight_ = nullptr;  // a child
    ZTSprite* bgLight_ = nullptr;    // a child
};
