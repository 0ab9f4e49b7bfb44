/*
 * Runs a shared pop-up in which the player picks cards from a grid and hands them to a commander.
 * Camp mode fills the grid from the local database and allows one choice; reborn mode asks the
 * server for pages through paged_ and allows up to kMaxReborn. Both openings go through prepare,
 * buildGrid and addToGrid, and the icons report touches back here to show the information panel or
 * change the choice. itemList_ holds the views now in the grid, while selectedList_ holds the
 * chosen ones and outlives a page turn. Confirming sends the choice to the commander before the
 * lists are emptied and the pop-up closes.
 */
#include "game/cards/MiniRoleCard.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

constexpr ztColor3B kPanelText{154, 40, 15};
constexpr ztColor3B kMiniNameColour{232, 216, 189};
constexpr float kGap = 12;  // between the grid's cards

const ui::TextStyle kPanelLabel{.size = 10, .colour = kPanelText, .box = {100, 30}, .align = kZTTextAlignmentLeft};
const ui::TextStyle kIntroFigure{.size = 11, .colour = kPanelText, .box = {110, 30}, .align = kZTTextAlignmentLeft};
const ui::TextStyle kIntroName{.size = 13, .colour = kMiniNameColour, .box = {110, 30}, .align = kZTTextAlignmentLeft};

// Returns a reference, so the fallback for a missing card or record is a static null value that
// outlives the call.
const nlohmann::json& field(const MiniCard* card, const char* key) {
    static const nlohmann::json none;
    if (!card || !card->thisCardDict()) return none;
    return ztJsonMember(*card->thisCardDict(), key);
}
int intField(const MiniCard* card, const char* key) { return ztJsonInt(field(card, key)); }
std::string textField(const MiniCard* card, const char* key) { return ztJsonString(field(card, key)); }

// Jobs 2 to 14 get their own two-digit frame, so 7 gives "SJob_07"; any other number, such as 0 or
// 15, falls back to "SJob_01".
std::string jobFrame(int job) { return job >= 2 && job <= 14 ? fmt::format("SJob_{:02d}", job) : "SJob_01"; }

// Camps 3 and 2 have their own icons; every other value gets the "Z" one.
std::string campFrame(int camp) {
    if (camp == 3) return "SmallCampIconX";
    if (camp == 2) return "SmallCampIconS";
    return "SmallCampIconZ";
}

ZTMenu* addPanelButton(MiniRoleCard* picker, const char* normal, const char* pressed, CGPoint position,
                       const ZTMenuSelector& selector) {
    ZTMenuItemImage* item = ui::addButton(
        picker, {.normal = normal, .pressed = pressed, .priority = MiniRoleCard::kTouchPriority}, position, picker,
        selector);
    // The menu around the item is returned, not the item, so callers move or hide the button by
    // its menu.
    return ui::menuOf(item);
}

// Every view of the list loses its children and leaves the grid; the list is emptied.
void dropViews(std::vector<Ref<MiniCard>>& list) {
    // The list is taken first: removing a view may end the last hold on it.
    std::vector<Ref<MiniCard>> views = std::move(list);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    list.clear();
    for (const Ref<MiniCard>& view : views) {
        view->removeAllChildrenWithCleanup(true);
        view->removeFromParentAndCleanup(true);
    }
}

}  // namespace

MiniRoleCard* MiniRoleCard::sharedMiniRoleCard() { return sharedPopUp<MiniRoleCard>(); }

bool MiniRoleCard::init() {
    if (!SharedPopUp::init()) return false;
    // Registered as the panel enters, before its menus: they are asked first.
    enableOneByOneTouches(kTouchPriority, true);
    setVisible(false);
    // The overlay of the list requests stands on the root layer, without its figure.
    paged_.setSender([this](const nlohmann::json& params) {
        // The ticket is taken when the request is sent and checked when the reply comes, so a
        // reply to an opening that has since ended is dropped and can't fill a later one.
        const PopUpOpenings::Ticket ticket = opening();
        GameCall::send(
            KWUC::sharedKWUC()->rootLayer(), kEndpoint, params,
            [this, ticket](const nlohmann::json& payload) {
                if (stillOpen(ticket)) paged_.takeReply(payload);
            },
            {.loading = GameCallOptions::Loading::Still, .action = PagedList::kAction});
    });
    return true;
}

// ---- Building --------------------------------------------------------------------------

void MiniRoleCard::makeChildren() {
    // The sheets come before the sprites, which are looked up by frame name; some frames, such as
    // the job and camp icons, are first used when a card is held.
    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    ui::loadSheet("ICardBG0", "BSICardFrameSprite_Sheet.plist");
    ui::loadSheet("MRCBtnFilterOff", "MiniRoleCard_Sheet.plist");
    // The plate, the job icons and the camp icons of the information panel.
    ui::loadSheet("AlertBBG", "ItemIntro_Sheet.plist");
    ui::loadSheet("SJob_01", "MCardFrameSprite_Sheet.plist");
    ui::loadSheet("SmallCampIconX", "List_Sheet.plist");
    // The panel is rebuilt from nothing on each opening, so children from the last one must not
    // stay under the new ones.
    removeAllChildrenWithCleanup(true);

    ui::addSprite(this, "AlertBBG", CGPointZero);
    mRCBG_ = ui::addSprite(this, "MRCBG", CGPointMake(0, 22));
    selectedLabel_ = ui::addLabel(this, "已选择: 0/1", kPanelLabel, CGPointMake(-80, -102));
    pageLabel_ = ui::addLabel(this, "页码: 1/1", kPanelLabel, CGPointMake(-80, -115));
    pageLabel_->setVisible(false);
    orderLabel_ = ui::addLabel(this, "排序: 默认", kPanelLabel, CGPointMake(-80, -128));
    orderLabel_->setVisible(false);
    orderButton_ = addPanelButton(this, "MRCBtnOrderOff", "MRCBtnOrderOn", CGPointMake(-36, -118),
                                  ZT_SELECTOR(MiniRoleCard, showFilter));
    // close has more than one overload, so the cast picks the one that takes the sender; that one
    // also tells the commander.
    cancelButton_ = addPanelButton(this, "CancelButtonOff", "CancelButtonOn", CGPointMake(32, -118),
                                   ztSelector(static_cast<void (MiniRoleCard::*)(ZTObject*)>(&MiniRoleCard::close),
                                              "close"));
    confirmButton_ = addPanelButton(this, "ConfirmButtonOff", "ConfirmButtonOn", CGPointMake(100, -118),
                                    ZT_SELECTOR(MiniRoleCard, confirm));
    introLayer_ = ZTLayer::node();
    introLayer_->setAnchorPoint(CGPointZero);
    introLayer_->setPosition(CGPointMake(0, 140));
    introLayer_->setVisible(false);
    // Added at z 10 to lie over the grid and labels; it stays hidden until a card is held.
    addChild(introLayer_, 10);
}

void MiniRoleCard::prepare(ZTLayer* layer, ZTObject* commander, int callType, const char* title) {
    // Leaving the last layer may drop the last hold on the pop-up, so it is held until the set-up
    // is done.
    Ref<MiniRoleCard> keep(this);
    leaveLastLayer();
    makeChildren();
    ui::logPageView(this, "MiniRoleCard");
    // A cancelled opening leaves its choice in selectedList_, so the choice is emptied here,
    // before the new list is shown.
    cleanSelected();
    title_ = ui::addSprite(this, title, CGPointMake(0, 120));
    // The mode decides how taps, the counter and confirm behave, so it must be set before
    // showSelectedCount runs.
    callType_ = callType;
    parentLayer_ = layer;
    parentCommander_ = commander;
}

// Places card i by column and row, with y growing from row to row. For 50 by 50 cards, the first
// stands at (0, 28), the next column at x 62 and the next row at y 90.
CGPoint MiniRoleCard::campPlace(int i, int w, int h) {
    const int c = i % kColumns;
    const int r = i / kColumns;
    return CGPointMake(float((w + int(kGap)) * c), float(h / 2 + (h + int(kGap)) * r + 3));
}

// Counts rows down from 3, so later rows get a smaller y. For 50 by 50 cards, index 0 has c 1 and
// r 3 and stands at (23, 161); the next column is at x 85 and the next row at y 99.
CGPoint MiniRoleCard::rebornPlace(int i, int w, int h) {
    const int c = 1 + i % kColumns;
    const int r = 3 - i / kColumns;
    return CGPointMake(float((w + int(kGap)) * c - w / 2 - 14), float((h + int(kGap)) * r - h / 2));
}

// The scroller is shared, so each opening sets its size, position, content and type again. The
// grid must exist before addToGrid can put a card in it.
ScrollMan* MiniRoleCard::buildGrid(CGPoint position, CGSize size, float contentWidth, int typeUsed) {
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithWH(this, size.width, size.height);
    scroller->setPosition(position);
    scroller->setContentWH(contentWidth, size.height);
    scroller->setTypeUsed(typeUsed);
    scroller->onlyScroll();
    return scroller;
}

MiniCard* MiniRoleCard::addToGrid(const nlohmann::json& record, int index, CGPoint (*place)(int, int, int)) {
    MiniCard* view = MiniCard::loadCardWithDict(record);
    if (!view) return nullptr;
    // Makes this pop-up the icon's host, which is how miniCardDown, miniCardClick and miniCardUp
    // come to be called.
    view->setParentLayer(this);
    view->showBGMask(true);
    // The sizes are cut to whole numbers here, and the place functions then divide them as
    // integers, so half of a 51-point width counts as 25.
    view->setPosition(place(index, int(view->contentSize().width), int(view->contentSize().height)));
    if (VKScrollView* grid = ScrollMan::sharedScrollMan()->scrollView()) grid->addChild(view);
    // The list takes its own hold on the autoreleased view, which selectOne and selectMore later
    // walk to update the masks.
    itemList_.emplace_back(view);
    return view;
}

void MiniRoleCard::loadWithCamp(ZTLayer* layer, ZTObject* commander) {
    // Without a layer nothing is touched, so an opening already on screen stays as it is.
    if (!layer) return;
    prepare(layer, commander, kCampMode, "MRCCallingTitle");
    pageLabel_->setVisible(false);
    orderLabel_->setVisible(false);
    orderButton_->setVisible(false);
    // With the order button hidden, the two remaining buttons move left from x 32 and 100.
    cancelButton_->setPosition(CGPointMake(-15, -118));
    confirmButton_->setPosition(CGPointMake(60, -118));

    // The grid moves up and down only.
    ScrollMan* scroller = buildGrid(CGPointMake(-123, -86), CGSizeMake(250, 190), 140, 2);
    cleanMiniCard();
    const nlohmann::json records = SqlMan::sharedSqlMan()->getCampAllPurpleMiniCardRows(KWUC::sharedKWUC()->userCamp());
    if (records.is_array() && !records.empty()) {
        CGSize size = CGSizeZero;
        int i = 0;
        for (const nlohmann::json& record : records) {
            if (MiniCard* view = addToGrid(record, i, campPlace)) {
                size = view->contentSize();
                // Counts only the views that were made, so a record that fails leaves no gap in
                // the grid.
                ++i;
            }
        }
        const int w = int(size.width);
        const int h = int(size.height);
        // Rounds up, so a part-filled last row still counts: if kColumns were 4, 9 cards would
        // give (9 + 3) / 4 = 3 rows. With 50 by 50 cards the content is then 249 wide and 3 * 62 +
        // 1 = 187 high.
        const int rows = (i + kColumns - 1) / kColumns;
        scroller->setContentWHInterface(true, CGPointMake(35, -46), float(49 + 4 * w), float(rows * (h + int(kGap)) + 1));
    }
    layer->addChild(this);
    setVisible(true);
    opened();
}

void MiniRoleCard::loadWithReborn(ZTLayer* layer, ZTObject* commander) {
    if (!layer) return;
    prepare(layer, commander, kRebornMode, "MRCRebornTitle");
    // Called after prepare has set the mode and emptied the choice, so the label reads 0 out of
    // kMaxReborn.
    showSelectedCount();
    pageLabel_->setVisible(true);
    orderLabel_->setVisible(true);

    // The pages turn sideways; the reply decides whether the arrows show.
    ScrollMan* scroller = buildGrid(CGPointMake(-125, -86), CGSizeMake(250, 178), 220, 3);
    // The arrows are spaced by the background's width, so makeChildren must already have made
    // mRCBG_.
    scroller->setLRArrow(6, mRCBG_->contentSize().width - 16);

    layer->addChild(this);
    setVisible(true);
    // Comes before the first request, because the sender takes the ticket of the current opening.
    opened();
    // Page 1 of the default sort; the last reply's figures go with it.
    paged_.filterLoad("0");
}

// ---- Holding and choosing --------------------------------------------------------------

void MiniRoleCard::miniCardDown(MiniCard* card) {
    // introLayer_ is null while the pop-up is cleared, and a late touch then does nothing.
    if (!introLayer_ || !card) return;
    // The panel is filled afresh for each held card, so the last card's figures go first.
    introLayer_->removeAllChildrenWithCleanup(true);
    ui::addSprite(introLayer_, "MRCIntroBG", CGPointZero);
    ui::addSprite(introLayer_, jobFrame(intField(card, "f_job")), CGPointMake(-61, 23))->setScale(0.5f);
    ui::addSprite(introLayer_, campFrame(intField(card, "f_camp")), CGPointMake(-42, 23))->setScale(0.5f);
    ui::addOutlinedLabel(introLayer_, textField(card, "f_name"), kIntroName, CGPointMake(26, 23));
    ui::addSprite(introLayer_, "MRCIntroTypeA", CGPointMake(-22, -12));
    // Current and highest level share one label, as in "3/40".
    ui::addLabel(introLayer_, textField(card, "f_card_level") + "/" + textField(card, "f_max_level"), kIntroFigure,
                 CGPointMake(6, -2));
    ui::addLabel(introLayer_, textField(card, "f_need_lp"), kIntroFigure, CGPointMake(80, -2));
    ui::addLabel(introLayer_, textField(card, "f_hp"), kIntroFigure, CGPointMake(6, -22));
    ui::addLabel(introLayer_, textField(card, "f_ap"), kIntroFigure, CGPointMake(80, -22));
    introLayer_->setVisible(true);
}

void MiniRoleCard::miniCardUp(MiniCard*) {
    if (!introLayer_) return;
    introLayer_->removeAllChildrenWithCleanup(true);
    introLayer_->setVisible(false);
}

void MiniRoleCard::miniCardClick(MiniCard* card) {
    // A tap that arrives while the pop-up isn't running must not change the choice.
    if (!card || !running()) return;
    if (callType_ == kCampMode) {
        if (introLayer_) introLayer_->setVisible(false);
        selectOne(card);
    } else {
        selectMore(card);
    }
}

// Works as a switch for a single choice. With card 12 chosen, a tap on card 15 unmasks 12 and
// leaves 15 as the one entry, 1/1; a second tap on 15 clears it, 0/1.
void MiniRoleCard::selectOne(MiniCard* card) {
    const int id = intField(card, "f_system_card_id");
    for (const Ref<MiniCard>& view : itemList_) {
        if (intField(view.get(), "f_system_card_id") != id) view->setSelectedMask(false);
    }
    // Emptied before the tapped card is looked at, so the list can't hold more than one entry.
    selectedList_.clear();
    if (card->isSelected()) {
        card->setSelectedMask(false);
    } else {
        card->setSelectedMask(true);
        selectedList_.emplace_back(card);
    }
    showSelectedCount();
}

void MiniRoleCard::selectMore(MiniCard* card) {
    // Cards are matched by player card id and not by view: a page turn makes new views, while
    // selectedList_ may still hold the old view of the same card.
    const auto chosen = [this](int id) {
        return std::find_if(selectedList_.begin(), selectedList_.end(), [id](const Ref<MiniCard>& view) {
            return intField(view.get(), "f_player_card_id") == id;
        });
    };
    // Brings each mask in line with the list first, because the test on isSelected below reads the
    // flag that setSelectedMask stores.
    for (const Ref<MiniCard>& view : itemList_) {
        view->setSelectedMask(chosen(intField(view.get(), "f_player_card_id")) != selectedList_.end());
    }
    const int id = intField(card, "f_player_card_id");
    if (card->isSelected()) {
        card->setSelectedMask(false);
        const auto entry = chosen(id);
        // The entry erased may be an older view of this card from before a page turn, which is why
        // it was found by id.
        if (entry != selectedList_.end()) selectedList_.erase(entry);
    } else if (selectedList_.size() >= kMaxReborn) {
        // A full list refuses the new card but still lets a chosen one be taken off, since that
        // case is tested first. The count hasn't changed, so the label is left alone.
        FoundationUI::shared().showToast(kTooMany, KWUC::sharedKWUC()->rootLayer());
        return;
    } else {
        card->setSelectedMask(true);
        // This hold keeps the chosen view and its record after its page leaves the grid.
        selectedList_.emplace_back(card);
    }
    showSelectedCount();
}

void MiniRoleCard::showSelectedCount() {
    if (!selectedLabel_) return;
    // The limit shown follows the mode: 1 for camp, kMaxReborn for reborn.
    const int of = callType_ == kCampMode ? 1 : int(kMaxReborn);
    selectedLabel_->setString(fmt::format("已选择: {}/{}", selectedList_.size(), of));
}

// ---- Confirm and cancel ----------------------------------------------------------------

MiniRoleCardCommander* MiniRoleCard::commander() const {
    return dynamic_cast<MiniRoleCardCommander*>(parentCommander_.get());
}

void MiniRoleCard::confirm(ZTObject*) {
    // The confirm methods rely on this check: confirmOne reads the front of the list, which must
    // not be empty.
    if (selectedList_.empty()) {
        FoundationUI::shared().showToast(kNoneChosen, KWUC::sharedKWUC()->rootLayer());
        return;
    }
    if (callType_ == kCampMode) {
        confirmOne();
    } else {
        confirmMore();
    }
}

void MiniRoleCard::confirmOne() {
    // The commander's callback may let go of the pop-up, which still has to clean up and close
    // afterwards.
    Ref<MiniRoleCard> keep(this);
    Ref<ZTObject> target = parentCommander_.lock();
    // Shares the record before the callback, so it lasts even if the callback empties the list.
    const CardRecordRef record = selectedList_.front()->thisCardDict();
    if (auto* receiver = dynamic_cast<MiniRoleCardCommander*>(target.get())) {
        receiver->mRCClick(record ? *record : nlohmann::json::object());
    }
    cleanSelected();
    close();
}

void MiniRoleCard::confirmMore() {
    Ref<MiniRoleCard> keep(this);
    Ref<ZTObject> target = parentCommander_.lock();
    // Hands over the views themselves, so it must run before cleanSelected strips their children
    // and empties the list.
    if (auto* receiver = dynamic_cast<MiniRoleCardCommander*>(target.get())) receiver->mRCClick(selectedList_);
    cleanSelected();
    close();
}

void MiniRoleCard::close(ZTObject*) {
    Ref<MiniRoleCard> keep(this);
    Ref<ZTObject> target = parentCommander_.lock();
    // The commander hears of the cancel while the panel still stands; the close without arguments
    // then takes it down. The confirm methods call that one directly, so this handler's mRCClose
    // isn't sent for them.
    if (auto* receiver = dynamic_cast<MiniRoleCardCommander*>(target.get())) receiver->mRCClose(this);
    close();
}

void MiniRoleCard::clearOpening() {
    setVisible(false);
    // Only the grid's views are dropped here; selectedList_ is emptied by the confirm methods or
    // by the next prepare.
    cleanMiniCard();
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    removeAllChildrenWithCleanup(true);
    // The nodes have left the panel, so the pointers are cleared; the touch, counter and page
    // handlers test them for null before use.
    introLayer_ = nullptr;
    mRCBG_ = nullptr;
    title_ = nullptr;
    selectedLabel_ = pageLabel_ = orderLabel_ = nullptr;
    cancelButton_ = orderButton_ = confirmButton_ = nullptr;
}

void MiniRoleCard::cleanSelected() { dropViews(selectedList_); }

void MiniRoleCard::cleanMiniCard() { dropViews(itemList_); }

// ---- The reincarnation list ------------------------------------------------------------

void MiniRoleCard::loadPage() { paged_.loadPage(); }
void MiniRoleCard::pageUp(ScrollMan*) { paged_.pageUp(); }
void MiniRoleCard::pageNext(ScrollMan*) { paged_.pageNext(); }
void MiniRoleCard::filterLoad(const std::string& code) { paged_.filterLoad(code); }

void MiniRoleCard::filterSelected(const std::string& label) {
    if (orderLabel_) orderLabel_->setString("排序: " + label);
}

void MiniRoleCard::showFilter(ZTObject*) {
    Filter* filter = Filter::sharedFilter();
    filter->show(this, 0);
    filter->setParentCommander(this);
    filter->setPosition(CGPointZero);
}

// Takes the old page's views out of the grid but leaves selectedList_ alone, so choices carry over
// from page to page.
void MiniRoleCard::pagedListClear() { cleanMiniCard(); }

void MiniRoleCard::pagedListNavInfo(const nlohmann::json& pageInfo) {
    // The label is gone once the opening is cleared, and there is then nothing to write to.
    if (!pageLabel_) return;
    pageLabel_->setString(fmt::format("页码: {}/{}", ztJsonInt(ztJsonMember(pageInfo, "page")),
                                      ztJsonInt(ztJsonMember(pageInfo, "pages"))));
}

void MiniRoleCard::pagedListArrows(bool shown) { ScrollMan::sharedScrollMan()->showArrowMenu(shown); }

void MiniRoleCard::pagedListRows(const nlohmann::json& list) {
    // The server's rows are turned into card records by the database before any view is built; an
    // empty result adds no cards and leaves the content size as it was.
    const nlohmann::json records = SqlMan::sharedSqlMan()->getRoleCardRows(list);
    if (!records.is_array() || records.empty()) return;
    int i = 0;
    for (const nlohmann::json& record : records) {
        MiniCard* view = addToGrid(record, i, rebornPlace);
        if (!view) continue;
        const int id = intField(view, "f_player_card_id");
        view->setSelectedMask(false);
        // A card chosen earlier comes back as a new view, so its mask is restored by id. If card
        // 40 was picked on page 1, it is marked again when the player returns there.
        const bool chosen = std::any_of(selectedList_.begin(), selectedList_.end(), [id](const Ref<MiniCard>& one) {
            return intField(one.get(), "f_player_card_id") == id;
        });
        if (chosen) view->setSelectedMask(true);
        ++i;
    }
    // The content size is fixed here, unlike in camp mode, where it grows with the number of rows.
    ScrollMan::sharedScrollMan()->setContentWHInterface(true, CGPointMake(16.5f, 0), 233, 233);
}

// ---- Touches ---------------------------------------------------------------------------

bool MiniRoleCard::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Everything outside the plate is taken and goes nowhere.
    return !mRCBG_ || !ui::touchInBox(mRCBG_, touch, false);
}
