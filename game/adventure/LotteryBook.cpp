/*
 * Plays the card lottery's reveal as one timed action sequence on a single shared dialog, and can
 * run the same animations unseen beforehand. show takes down whatever is still attached, loads the
 * art, builds the children hidden, then lets the sequence call openBook, lightBook, revealCards
 * and showClose in that order. Those steps use the raw child pointers that buildChildren sets and
 * dropContents clears, so they may run only between the two. preloading_ tells a dry run from a
 * reveal and decides which teardown applies; musicPaused_ keeps pause and resume paired.
 */
#include "game/adventure/LotteryBook.h"

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/MiddleCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"

namespace {

// Cards start at a tenth of their size on the book's line and are handed to the flight with their
// final scale: 1.0 for a single card, 0.56 for those of a ten-card draw.
constexpr float kLotteryBookCardScale = 0.1f;
constexpr float kLotteryBookTenScale = 0.56f;

// Sheets and their animation lists, in the order they load.
constexpr std::pair<const char*, const char*> kLotteryBookArt[] = {
    {"LotteryBGLight_Sheet1.plist", "LotteryBGLight.plist"}, {"LotteryBGLight_Sheet2.plist", "LotteryBGLight2.plist"},
    {"LotteryLight_Sheet1.plist", "LotteryLight.plist"},     {"LotteryLight_Sheet2.plist", "LotteryLight2.plist"},
    {"LotteryBook_Sheet.plist", "LotteryBook.plist"},        {"LotteryBadBook_Sheet.plist", "LotteryBadBook.plist"},
};

// Makes a new action on each call, or gives null when the cache has no animation of that name, so
// a caller must check before running it.
ZTAnimate* lotteryBookAnimate(const char* name) {
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

// A missing animation leaves the node on its current frame instead of stopping the reveal.
void lotteryBookRun(ZTNode* node, const char* animation) {
    if (ZTAnimate* animate = lotteryBookAnimate(animation)) node->runAction(animate);
}

}  // namespace

LotteryBook* LotteryBook::sharedLotteryBook() {
    // The static Ref keeps one reference for good, so taking the dialog off its layer does not
    // destroy it, and its members carry over from one show to the next.
    static Ref<LotteryBook> shared = ztMake<LotteryBook>(ZT_INIT(init));
    return shared.get();
}

// Worked through: at 568 points 33 - (45 + 36) = -48, at any other height 0 - (1 + 36) = -37.
// preload and buildChildren compute the same sum from the members measureWindow sets, so a change
// here must be made there too.
float LotteryBook::bookOffset(float winHeight) {
    const bool tall = winHeight == 568.0f;
    const float up = tall ? 33.0f : 0.0f;
    const float fix = tall ? 45.0f : 1.0f;
    return up - (fix + 36);
}

void LotteryBook::loadArt() {
    // One frame stands for the whole set: if it is in the cache, none of the six pairs is loaded
    // again.
    if (ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("LotteryBGLight01")) return;
    for (const auto& [sheet, animations] : kLotteryBookArt) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(animations);
    }
}

void LotteryBook::measureWindow() {
    myWinSize_ = ZTDirector::sharedDirector()->winSize();
    const bool tall = myWinSize_.height == 568.0f;
    resetWinSizeHeight_ = tall ? 45.0f : 1.0f;
    resetWinSizeHeightUp_ = tall ? 33.0f : 0.0f;
}

// The button sits 122 points under the book's line, which is 159 below the window's middle with dy
// -37 and 170 with -48. It is created hidden; preload ignores the returned menu, while a reveal
// keeps it in closeMenu_.
ZTMenu* LotteryBook::addCloseMenu(float dy) {
    ZTMenuItemImage* closeButton = ui::addButton(
        this, {.normal = "LotteryBookClose", .pressAnimation = false, .priority = kTouchPriority, .z = 4},
        CGPointMake(myWinSize_.width / 2, myWinSize_.height / 2 + dy - 122), this, ZT_SELECTOR(LotteryBook, close));
    ZTMenu* menu = ui::menuOf(closeButton);
    menu->setVisible(false);
    return menu;
}

void LotteryBook::preload(ZTLayer* layer) {
    // A reveal on show (or a dry run already running) is left alone.
    if (!layer || parent()) return;
    loadArt();
    attachTo(layer);
    // From here show, close and leaveStage can tell the dry run from a reveal.
    preloading_ = true;
    measureWindow();
    const float w = myWinSize_.width;
    const float h = myWinSize_.height;
    const float dy = resetWinSizeHeightUp_ - (resetWinSizeHeight_ + 36);
    const CGPoint line = CGPointMake(w / 2, h / 2 + dy);

    addBackdrop(false);
    const auto hidden = [&](const char* frame, float scale, int z) {
        ZTSprite* sprite = ui::addSprite(this, frame, line, z);
        sprite->setScale(scale);
        sprite->setVisible(false);
        return sprite;
    };
    ZTSprite* bgLight = hidden("LotteryBGLight01", 2.0f, 4);
    ZTSprite* book = hidden("LotteryBook01", 1.5f, 2);
    ZTSprite* badBook = hidden("LotteryBadBook01", 1.5f, 2);
    ZTSprite* bookLight = hidden("LotteryLight01", 1.5f, 3);
    addCloseMenu(dy);

    lotteryBookRun(book, "LotteryBook");
    lotteryBookRun(badBook, "LotteryBadBook");
    lotteryBookRun(bgLight, "LotteryBGLight");
    lotteryBookRun(bgLight, "LotteryBGLight2");
    lotteryBookRun(bookLight, "LotteryLight");
    lotteryBookRun(bookLight, "LotteryLight2");
    // The light goes through the same change of animations as in lightBook followed by
    // revealCards, except that nothing loops here.
    bookLight->stopAllActions();
    lotteryBookRun(bookLight, "LotteryLight2");

    // The dry run ends itself; if show or leaveStage gets there first, the stopAllActions in
    // endPreload cancels this pending call.
    runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(kPreloadTime), ZTCallBlock::actionWithBlock([this] { endPreload(); })}));
}

// Takes the dry run down without end, as it has no cards, kept child pointers or paused music to
// give back. ending_ stays up through the removal, and preloading_ is already false by then, so a
// nested call returns at once.
void LotteryBook::endPreload() {
    if (!preloading_) return;
    ending_ = true;
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    preloading_ = false;
    parentLayer_ = nullptr;
    removeFromParentAndCleanup(true);
    ending_ = false;
}

void LotteryBook::show(ZTLayer* layer, const nlohmann::json& list, int type) {
    if (!layer) return;
    // A dry run or a dialog still up is taken down first.
    if (preloading_) endPreload();
    if (parent()) end();
    loadArt();
    // The type reaches lotteryType_ through beginReveal, and measureWindow supplies the size and
    // offsets, so both must come before buildChildren.
    beginReveal(layer, type);
    itemList_.clear();
    itemOtherList_.clear();
    lotteryCardIcon_ = nullptr;
    measureWindow();
    buildChildren(list.is_array() ? list : nlohmann::json::array());

    // Time left after the cards start: 3.78 - 0.78 = 3.0 s for ten cards, 2.78 - 0.78 = 2.0 s
    // otherwise. Ten cards set off 0.3 s apart need 2.7 s from first to last, which fits into the
    // longer wait.
    const float wait = lotteryType_ == kMoneyTen ? kTenCloseTime - kCardsTime : kCloseTime - kCardsTime;
    runAction(ZTSequence::actions({
        ZTCallBlock::actionWithBlock([this] { openBook(); }),
        ZTDelayTime::actionWithDuration(kBookLightTime),
        ZTCallBlock::actionWithBlock([this] { lightBook(); }),
        ZTDelayTime::actionWithDuration(kCardsTime - kBookLightTime),
        ZTCallBlock::actionWithBlock([this] { revealCards(); }),
        ZTDelayTime::actionWithDuration(wait),
        ZTCallBlock::actionWithBlock([this] { showClose(); }),
    }));
}

// The sprites, the close menu and the cards stay hidden until their step shows them. Depth goes
// book 2, book light 3, background light and close menu 4, cards 5, so the cards fly over the
// rest.
void LotteryBook::buildChildren(const nlohmann::json& list) {
    const float w = myWinSize_.width;
    const float h = myWinSize_.height;
    const float dy = resetWinSizeHeightUp_ - (resetWinSizeHeight_ + 36);
    const CGPoint line = CGPointMake(w / 2, h / 2 + dy);
    addBackdrop(true);
    bgLight_ = ui::addSprite(this, "LotteryBGLight01", line, 4);
    bgLight_->setScale(2.0f);
    bgLight_->setVisible(false);
    book_ = ui::addSprite(this, lotteryType_ == kPveScore ? "LotteryBadBook01" : "LotteryBook01", line, 2);
    book_->setScale(1.5f);
    book_->setVisible(false);
    bookLight_ = ui::addSprite(this, "LotteryLight01", line, 3);
    bookLight_->setScale(1.5f);
    bookLight_->setVisible(false);
    closeMenu_ = addCloseMenu(dy);

    // The cards: every entry of a ten-card draw, the first entry of any other.
    for (const nlohmann::json& entry : list) {
        MiddleCard* card = MiddleCard::loadCardWithID(ztJsonInt(ztJsonMember(entry, "f_id")));
        // An entry that yields no card is skipped. In a single draw the loop still breaks after
        // it, so the second entry does not take its place.
        if (card) {
            card->setBigCardTrigger(KWUC::sharedKWUC()->rootLayer());
            card->setParentLayer(this);
            card->setScale(kLotteryBookCardScale);
            card->setPosition(line);
            card->setVisible(false);
            addChild(card, 5);
            if (lotteryType_ == kMoneyTen) {
                itemList_.emplace_back(card);
            } else {
                itemOtherList_.emplace_back(card);
                // A raw pointer: the Ref in itemOtherList_ keeps the card alive, so the two are
                // cleared together.
                lotteryCardIcon_ = card;
            }
        }
        if (lotteryType_ != kMoneyTen) break;
    }
}

void LotteryBook::openBook() {
    SoundController* sound = SoundController::sharedSoundController();
    sound->pauseBGM();
    // Raised with the pause, so that showClose, or dropContents on an early teardown, knows there
    // is music to resume.
    musicPaused_ = true;
    sound->lottery();
    book_->setVisible(true);
    lotteryBookRun(book_, lotteryType_ == kPveScore ? "LotteryBadBook" : "LotteryBook");
}

void LotteryBook::lightBook() {
    bookLight_->setVisible(true);
    lotteryBookRun(bookLight_, "LotteryLight");
    lotteryBookRun(bookLight_, "LotteryLight2");
}

void LotteryBook::revealCards() {
    bgLight_->setVisible(true);
    lotteryBookRun(bgLight_, "LotteryBGLight");
    lotteryBookRun(bgLight_, "LotteryBGLight2");
    // The two animations from lightBook began only 0.1 s earlier; they are stopped so that the
    // loop alone drives the light.
    bookLight_->stopAllActions();
    if (ZTAnimate* loop = lotteryBookAnimate("LotteryLight2")) {
        bookLight_->runAction(ZTRepeatForever::actionWithAction(loop));
    }
    if (lotteryType_ != kMoneyTen) {
        if (lotteryCardIcon_) flyOut(lotteryCardIcon_, 1.0f);
        return;
    }
    // The ten cards fly out one after the other.
    std::vector<ZTNode*> cards;
    for (const Ref<MiddleCard>& card : itemList_) cards.push_back(card.get());
    flyOutInRows(cards, kLotteryBookTenScale);
}

void LotteryBook::showClose() {
    showCloseButton();
    resumeMusic();
    ScreenServices::shared().checkTutorial();
}

void LotteryBook::close(ZTObject*) {
    if (!closable() || preloading_) return;
    end();
    ScreenServices::shared().checkTutorial();
}

// Clearing the flag makes this harmless to repeat: showClose followed by dropContents resumes the
// music just once.
void LotteryBook::resumeMusic() {
    if (!musicPaused_) return;
    SoundController::sharedSoundController()->resumeBGM();
    musicPaused_ = false;
}

void LotteryBook::cleanItemList() {
    // The Refs hold the cards through their removal from the dialog; clearing the list then gives
    // up that hold.
    for (const Ref<MiddleCard>& card : itemList_) card->removeFromParentAndCleanup(true);
    itemList_.clear();
}

void LotteryBook::cleanItemOtherList() {
    for (const Ref<MiddleCard>& card : itemOtherList_) card->removeFromParentAndCleanup(true);
    itemOtherList_.clear();
    lotteryCardIcon_ = nullptr;
}

void LotteryBook::dropContents() {
    // A reveal taken down before its end still gives the music back.
    resumeMusic();
    cleanItemOtherList();
    cleanItemList();
    // These pointers own nothing, and the sequence's steps use them unchecked, so no step may run
    // again before buildChildren has set them anew.
    book_ = nullptr;
    bookLight_ = nullptr;
    bgLight_ = nullptr;
}

void LotteryBook::leaveStage() {
    if (preloading_) {
        endPreload();
    } else {
        end();
    }
}
