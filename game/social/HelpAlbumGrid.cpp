/*
 * Shows one page of an album's small cards and turns pages by a sideways swipe. initWithAlbum
 * builds the scroll view, head and arrow, then calls loadPage, which asks the subclass for its
 * count and rows and replaces the cards shown. While the finger drags, scrollViewDidScroll keeps
 * pageUp_ and pageNext_ up to date; scrollViewEndTouch uses and clears them when it lifts.
 */
#include "game/social/HelpAlbumGrid.h"

#include <algorithm>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/social/HelpAlbumHead.h"

namespace {

// The grid's top on screens that do not follow the area's height.
constexpr float kHelpGridFixedTop = 320;

// A record the game database had no row for carries no art: its place stays empty.
bool helpGridHasArt(const nlohmann::json& record) {
    return !ztJsonString(ztJsonMember(record, "f_scard_bg")).empty() ||
           !ztJsonString(ztJsonMember(record, "f_scard_img")).empty();
}

}  // namespace

int HelpAlbumGrid::pagesFor(int count, int limit) {
    if (count <= 0 || limit <= 0) return 0;
    // Rounds up in whole numbers: 41 cards at 20 a page give (41 + 19) / 20 = 3 pages, 40 cards
    // give 2.
    return (count + limit - 1) / limit;
}

int HelpAlbumGrid::pageAfter(int page, int totalPage, bool up, bool next) {
    // Back wins if both flags are set; on page 1 it stays at 1.
    if (up) return std::max(1, page - 1);
    if (next) return page >= totalPage ? 1 : page + 1;
    return page;
}

bool HelpAlbumGrid::initWithAlbum(const Album& album) {
    if (!ZTLayer::init()) return false;
    // The copy keeps the char pointers as they are, so their texts must outlive the page;
    // returnLayer still reads returnTo long after the start.
    album_ = album;
    ui::loadSheet(album_.sheetProbe, "Help_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, album_.pageView);

    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH();
    const float f = helper->winSizeHFix();
    const bool tall = helper->is4Inch();
    scrollH_ = tall ? 380 : 320;
    scrollLimit_ = tall ? 30 : 20;
    winSizeHUp_ = tall ? album_.tallShift : 0;
    ui::addSprite(this, "BlackAndBlueBG", CGPointMake(w, h + 7 - f));

    // Sideways moves only; the content is as wide as the view, so a drag
    // only stretches it and springs back.
    myScrollView_ = VKScrollView::viewWithViewSize(CGSizeMake(2 * w, scrollH_ + 2 * f));
    myScrollView_->setScrollType(3);
    myScrollView_->setDirection(VKScrollView::kHorizontal);
    myScrollView_->setContentSize(CGSizeMake(2 * w, scrollH_ + 4 + 2 * f));
    myScrollView_->setPosition(CGPointMake(0, h - 190 - winSizeHUp_));
    myScrollView_->setDelegate(this);
    addChild(myScrollView_);

    helpalbum::addHead(this, album_.title, this, ZT_SELECTOR(HelpAlbumGrid, returnLayer));
    arrowSprite_ = ui::addSprite(this, "HelpMainArrow", CGPointMake(w, h - 40));
    arrowSprite_->setVisible(album_.arrowAtStart);
    page_ = 1;
    pageUp_ = pageNext_ = false;
    draggingScrollView_ = false;
    // Comes last because loadPage uses the scroll view, the arrow and page_. It also calls the
    // subclass's virtual methods, which a constructor could not reach.
    loadPage();
    return true;
}

void HelpAlbumGrid::onExit() {
    cleanItemList();
    ZTLayer::onExit();
}

void HelpAlbumGrid::returnLayer(ZTObject* /*sender*/) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString(album_.returnTo));
}

void HelpAlbumGrid::loadPage() {
    cleanItemList();
    totalPage_ = pagesFor(albumCount(), scrollLimit_);
    const bool morePages = totalPage_ > 1;
    arrowSprite_->setVisible(morePages);
    myScrollView_->setTouchEnabled(morePages);

    const nlohmann::json rows = albumRows(page_, scrollLimit_);
    if (!rows.is_array() || rows.empty()) return;
    const float top = album_.gridTopFollowsArea ? scrollH_ : kHelpGridFixedTop;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!helpGridHasArt(rows[k])) continue;
        SmallCard* card = SmallCard::loadCardWithDict(rows[k]);
        if (!card) continue;
        setUpCard(card);
        const CGSize size = card->contentSize();
        // The place follows the record's index, not the number of cards added. Record 7 stands in
        // column 2 of row 1: with cards 50 wide and 60 high and a top of 320, x = 25 + 2 * 62 + 20
        // = 169 and y = 320 - 72 - 30 - 30 = 188.
        const float c = static_cast<float>(k % kColumns);
        const float r = static_cast<float>(k / kColumns);
        card->setPosition(CGPointMake(size.width / 2 + c * (size.width + kGap) + 20,
                                      top - r * (size.height + kGap) - size.height / 2 - 30));
        myScrollView_->addChild(card);
        itemList_.emplace_back(card);
    }
}

void HelpAlbumGrid::scrollViewDidScroll(VKScrollView* view) {
    if (!view->isDragging()) {
        // The spring back after the finger lifted is no swipe.
        draggingScrollView_ = false;
        // pageUp_ and pageNext_ are left alone here, so a scroll event that comes after the drag
        // but before scrollViewEndTouch does not lose the swipe.
        draggingOffsetX_ = draggingOffsetY_ = 0;
        return;
    }
    const CGPoint offset = view->contentOffset();
    // The first event of a drag fixes its starting offset, so the distance is 0 there and grows
    // from the next event on.
    if (!draggingScrollView_) {
        draggingScrollView_ = true;
        draggingOffsetX_ = offset.x;
        draggingOffsetY_ = offset.y;
    }
    // The content follows the finger: a finger moving left (on) lowers the offset.
    const float d = draggingOffsetX_ - offset.x;
    // Both flags are set anew on each event, so moving the finger back within 20 points calls the
    // turn off. From 0 to -30 the distance is 30 and asks for the next page; exactly 20 asks for
    // none.
    pageUp_ = d < -kSwipeDistance;
    pageNext_ = d > kSwipeDistance;
}

void HelpAlbumGrid::scrollViewEndTouch(VKScrollView* /*view*/) {
    if (totalPage_ < 2) return;
    if (pageUp_ || pageNext_) {
        page_ = pageAfter(page_, totalPage_, pageUp_, pageNext_);
        loadPage();
    }
    // Without this a later touch that never moves would turn the page again.
    pageUp_ = pageNext_ = false;
}

void HelpAlbumGrid::cleanItemList() {
    // The list is taken first: removing a card may end the last hold on it.
    std::vector<Ref<SmallCard>> going = std::move(itemList_);
    // A moved-from vector is only sure to be valid, not empty, and loadPage appends to this one
    // next.
    itemList_.clear();
    for (const Ref<SmallCard>& card : going) {
        card->removeAllChildrenWithCleanup(true);
        card->removeFromParentAndCleanup(true);
    }
}
