/*
 * Runs a paged list of card rows in the shared scroller and sends the requests of its subclasses.
 * Paging goes through paged_, which calls back into this same object to clear the rows, fill the
 * tab bar, show the arrows and add the rows of a reply. Actions go through sendAction, where the
 * busy flag lets one run at a time, and a confirmed done alert leads back to loadPage.
 */
#include "game/cultivation/SalePageBase.h"

#include <optional>
#include <utility>

#include "engine/core/base/ZTWeak.h"
#include "game/cards/HeroLayer.h"
#include "game/cards/HeroNavBar.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

SalePageBase::SalePageBase(std::string endpoint, PagedList::Options options, int tab, int rowKind, const char* pageName)
    : paged_(this, this, std::move(endpoint), std::move(options)), tab_(tab), rowKind_(rowKind), pageName_(pageName) {
    // The list's requests go the way the page's actions go: overlay and alerts
    // on the root layer, the reply only while the page lives.
    ZTWeak<SalePageBase> self(this);
    // The raw pointer serves only while paged_, a member of this page, is sending. The reply comes
    // later, when the page may be gone, so it goes through the weak handle.
    paged_.setSender([this, self](const nlohmann::json& params) {
        GameCall::send(requestLayer(), paged_.endpoint(), params,
                       [self](const nlohmann::json& payload) {
                           if (Ref<SalePageBase> page = self.lock()) page->paged_.takeReply(payload);
                       },
                       {.action = PagedList::kAction});
    });
}

bool SalePageBase::initPage() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("SoulTitle", "HeroList_Sheet.plist");
    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();
    scrollH_ = kScrollH;
    ui::logPageView(this, pageName_);

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(scrollH_ + 2 * winSizeHFix_, this);
    // The extra height is split evenly: the lower edge drops by winSizeHFix_ and the upper edge,
    // at winSizeH_ + 92 + winSizeHFix_, rises by as much.
    scroller->setPosition(CGPointMake(0, winSizeH_ + 92 - scrollH_ - winSizeHFix_));
    scroller->setContentHeight(2 * winSizeHFix_ + scrollH_ + 4, true);

    heroNavBar_ = HeroNavBar::loadWithType(tab_, this);
    if (heroNavBar_) addChild(heroNavBar_);

    // Comes last because the list callbacks write to the scroller and the tab bar built above.
    loadPage();
    return true;
}

void SalePageBase::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

ZTLayer* SalePageBase::requestLayer() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : this;
}

// ---- Paging ----------------------------------------------------------------------------

void SalePageBase::loadPage() { paged_.loadPage(); }
void SalePageBase::pageUp(ScrollMan*) { paged_.pageUp(); }
void SalePageBase::pageNext(ScrollMan*) { paged_.pageNext(); }

void SalePageBase::pagedListClear() { cleanItemList(); }

void SalePageBase::pagedListNavInfo(const nlohmann::json& pageInfo) {
    if (heroNavBar_) heroNavBar_->setNavInfo(pageInfo);
}

void SalePageBase::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void SalePageBase::pagedListRows(const nlohmann::json& list) {
    HeroLayer::addRows(itemList_, list, rowKind_, this, scrollH_, kRowPitch, kRowTop);
    // Must follow addRows: the marks are set by walking itemList_, which is filled there.
    setCardTag();
}

void SalePageBase::cleanItemList() { HeroLayer::cleanRows(itemList_); }

// ---- Actions ---------------------------------------------------------------------------

bool SalePageBase::sendAction(std::string_view path, const nlohmann::json& params, const char* action,
                              std::function<void(const nlohmann::json&)> onReply) {
    if (isDoing_) return false;
    // Set before the send, so that a callback run inside the call would not have its clearing
    // undone afterwards.
    isDoing_ = true;
    ZTWeak<SalePageBase> self(this);
    const bool sent = GameCall::send(
        requestLayer(), path, params,
        [self, onReply = std::move(onReply)](const nlohmann::json& payload) {
            Ref<SalePageBase> page = self.lock();
            if (!page) return;
            // A refused reply comes as null, after the server's message.
            page->isDoing_ = false;
            // With the flag already cleared, onReply may itself start another action.
            if (payload.is_object()) onReply(payload);
        },
        {.action = action, .replyWhenDealtWith = true},
        [self] {
            if (Ref<SalePageBase> page = self.lock()) page->isDoing_ = false;
        });
    // A request that was not sent must not leave the page busy.
    if (!sent) isDoing_ = false;
    return sent;
}

void SalePageBase::showDoneAlert(const std::string& text) {
    FoundationUI::shared().showAlert(text, requestLayer(), this);
}

void SalePageBase::keepEssence(const nlohmann::json& reply, bool up) {
    const std::optional<int> essence = ztJsonFigureOf(reply, "f_ucard_blocks");
    if (!essence) return;
    if (heroNavBar_) {
        if (up) {
            heroNavBar_->setAddNum(*essence);
        } else {
            heroNavBar_->setSubNum(*essence);
        }
    }
    // Stands outside the branch above, so the figure is stored even when the page has no tab bar.
    SqlMan::sharedSqlMan()->setUCardCount(*essence);
}

void SalePageBase::zTAClose(ZTAlert*) { loadPage(); }
