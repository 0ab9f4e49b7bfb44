#pragma once
// HelpAlbumGrid: what the three grid albums of the help menu share (the cards
// of one class, the treasures, the formations). Under the help head a scroll
// view of its own shows one page of small cards, five to a line, read from
// the game database only (no server call). The page size is 20, or 30 on the
// 4-inch screen; a sideways swipe of more than 20 points turns the page when
// the finger lifts: back stops at page 1, on from the last page goes round to
// page 1. With one page or none the scroll view takes no touch and the arrow
// hinting at more pages is hidden. Each visit starts at page 1.
//
// A subclass names its title, the database queries of its album, how its
// cards react to a tap and where its return button leads.
//
// The scroll view, the arrow and the cards are children of the page (the
// cards through the scroll view's container) and live as long as it; the
// page is the scroll view's delegate, held weakly. Main thread only.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/ui/VKScrollView.h"

class ZTSprite;

class HelpAlbumGrid : public ZTLayer, public VKScrollViewDelegate {
    ZT_CLASS(HelpAlbumGrid)

public:
    static constexpr int kColumns = 5;
    static constexpr float kGap = 12;
    // A swipe asks for a page only beyond this many points.
    static constexpr float kSwipeDistance = 20;

    // What differs between the albums.
    struct Album {
        const char* sheetProbe;   // a frame of "Help_Sheet.plist", checked before it is loaded
        std::string title;        // the title frame
        float tallShift;          // winSizeHUp on the 4-inch screen (0 on the others)
        bool gridTopFollowsArea;  // the grid's top at scrollH (else 320 on every screen)
        bool arrowAtStart;        // the arrow shown before the first page is read
        const char* returnTo;     // the screen of the return button
        const char* pageView;     // the analytics page name
    };

    // ceil(count / limit); 0 for no cards.
    static int pagesFor(int count, int limit);
    // The page a finished swipe leads to: back never below 1, on from the last page to 1.
    static int pageAfter(int page, int totalPage, bool up, bool next);

    bool initWithAlbum(const Album& album);
    // Takes the cards down while the screen still takes changes.
    void onExit() override;
    void returnLayer(ZTObject* sender);

    // The cards of `page`, in place of those shown.
    void loadPage();
    void scrollViewDidScroll(VKScrollView* view) override;
    void scrollViewEndTouch(VKScrollView* view) override;
    void cleanItemList();

    int page() const { return page_; }
    int totalPage() const { return totalPage_; }
    float scrollH() const { return scrollH_; }
    int scrollLimit() const { return scrollLimit_; }
    float winSizeHUp() const { return winSizeHUp_; }
    bool pageUp() const { return pageUp_; }
    bool pageNext() const { return pageNext_; }
    VKScrollView* myScrollView() const { return myScrollView_; }
    ZTSprite* arrowSprite() const { return arrowSprite_; }
    const std::vector<Ref<SmallCard>>& itemList() const { return itemList_; }

protected:
    ~HelpAlbumGrid() override = default;

    virtual int albumCount() = 0;
    // The records of one page, in album order.
    virtual nlohmann::json albumRows(int page, int limit) = 0;
    // Makes the card react to touches as the album wants (or not at all).
    virtual void setUpCard(SmallCard* card) = 0;

private:
    Album album_{};
    float scrollH_ = 320;
    int scrollLimit_ = 20;
    float winSizeHUp_ = 0;
    VKScrollView* myScrollView_ = nullptr;  // a child
    ZTSprite* arrowSprite_ = nullptr;       // a child
    int page_ = 1;
    int totalPage_ = 0;
    bool draggingScrollView_ = false;
    float draggingOffsetX_ = 0;
    float draggingOffsetY_ = 0;
    bool pageUp_ = false;
    bool pageNext_ = false;
    std::vector<Ref<SmallCard>> itemList_;
};
