/*
 * Lays out the class buttons and passes the chosen class on to the page of its cards. init walks
 * kHelpCardsJobPlaces and kJobOrder side by side: the same index gives a button its place and its
 * class, which names its frames and becomes its tag. jobClick reads the tag back, stores it in
 * KWUC and asks for the next screen.
 */
#include "game/social/HelpCardsLayer.h"

#include <fmt/format.h>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/social/HelpAlbumHead.h"

namespace {

// Where a class button stands from the window's middle: the upper lines move
// up by winSizeHUp, the lower by -winSizeHDown; the last one stays.
struct HelpCardsJobPlace {
    float x;
    float y;
    enum { Up, Down, Fixed } shift;
};

// Entry i belongs to class kJobOrder[i], so the two tables must be reordered together: the first
// place is class 3's, the last, at (0, -105), class 13's. An entry left out would still compile
// and put its button at the window's middle.
constexpr HelpCardsJobPlace kHelpCardsJobPlaces[HelpCardsLayer::kJobs] = {
    {-120, 70, HelpCardsJobPlace::Up},    {-35, 70, HelpCardsJobPlace::Up},    {-77, 18, HelpCardsJobPlace::Up},
    {-120, -30, HelpCardsJobPlace::Down}, {-35, -30, HelpCardsJobPlace::Down}, {35, 70, HelpCardsJobPlace::Up},
    {120, 70, HelpCardsJobPlace::Up},     {77, 18, HelpCardsJobPlace::Up},     {120, -30, HelpCardsJobPlace::Down},
    {35, -30, HelpCardsJobPlace::Down},   {0, -105, HelpCardsJobPlace::Fixed},
};

}  // namespace

HelpCardsLayer* HelpCardsLayer::layer() { return ztCreate<HelpCardsLayer>(ZT_INIT(init)); }

bool HelpCardsLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "HelpCardsLayer");
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH();
    const bool tall = helper->is4Inch();
    winSizeHUp_ = tall ? 20 : 0;
    winSizeHDown_ = tall ? -20 : 0;
    ui::addSprite(this, "BlackAndBlueBG", CGPointMake(w, h + 7 - helper->winSizeHFix()));
    helpalbum::addHead(this, "HelpCardsTitle", this, ZT_SELECTOR(HelpCardsLayer, returnLayer));
    for (int i = 0; i < kJobs; ++i) {
        const HelpCardsJobPlace& place = kHelpCardsJobPlaces[i];
        float y = place.y;
        if (place.shift == HelpCardsJobPlace::Up) y += winSizeHUp_;
        // winSizeHDown_ is 0 or negative, so subtracting it raises the button. On the 4-inch
        // screen a lower line goes from -30 to -10, while an upper one goes from 70 to 90.
        if (place.shift == HelpCardsJobPlace::Down) y -= winSizeHDown_;
        const int job = kJobOrder[i];
        ZTMenuItemImage* button =
            ui::addButton(this, {fmt::format("HelpCardsJob{}off", job), fmt::format("HelpCardsJob{}on", job)},
                          CGPointMake(w + place.x, h + y), this, ZT_SELECTOR(HelpCardsLayer, jobClick));
        button->setTag(job);
        // Stored by build order, not by class number: class 6 sits at index 7. jobBtn therefore
        // searches kJobOrder instead of indexing with the class.
        jobBtns_[i] = button;
    }
    return true;
}

ZTMenuItemImage* HelpCardsLayer::jobBtn(int n) const {
    for (int i = 0; i < kJobs; ++i) {
        if (kJobOrder[i] == n) return jobBtns_[i];
    }
    return nullptr;
}

void HelpCardsLayer::returnLayer(ZTObject* /*sender*/) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString("HelpMainLayer"));
}

void HelpCardsLayer::jobClick(ZTObject* sender) {
    auto* button = dynamic_cast<ZTNode*>(sender);
    // The tag belongs to ZTNode, so a null sender or one that is no node is ignored.
    if (!button) return;
    // Must be stored before the notification, since HelpCardsSubLayer reads it for its title and
    // its queries while it is being built.
    KWUC::sharedKWUC()->setHelpViewJob(std::to_string(button->tag()));
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString("HelpCardsSubLayer"));
}
