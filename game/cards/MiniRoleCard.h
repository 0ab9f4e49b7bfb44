#pragma once
// MiniRoleCard: the pop-up panel with a scrolling grid of icon-size card
// views (MiniCard) from which two screens pick cards:
//  - camp mode (loadWithCamp, the soul-calling screen): one five-star card of
//    the player's camp out of the card album (SqlMan
//    getCampAllPurpleMiniCardRows), four to a row, the first row lowest, the
//    grid scrolling up and down; a tap marks the card (a second card takes
//    the mark over, the marked card clears it);
//  - reincarnation mode (loadWithReborn, the reincarnation screen): up to
//    five of the player's own cards out of a paged server list
//    ("list/rebornList", PagedList.h; the wait overlay without its figure),
//    four to a row from the top, the pages turned sideways, with the sort
//    pop-up (Filter). The choice is kept across pages, in the order chosen; a
//    sixth card is refused with the toast "最多选择五位将星".
// While a finger rests on a card an information panel shows the card's job,
// camp, name, level, leadership, hit points and attack; lifting the finger
// hides it. Confirm with nothing chosen says "请至少选择一位将星" and stays;
// otherwise the commander gets mRCClick (the chosen record in camp mode, the
// chosen card views in reincarnation mode: the list is emptied right after
// the call, so the commander reads each view's thisCardDict during it) and
// the panel closes. Cancel tells the commander mRCClose and closes.
//
// One instance for the run (sharedMiniRoleCard), never destroyed. Each load
// moves it onto the caller's layer and builds the panel anew; the caller
// places it (position, z order). Closing takes the panel down and off the
// layer; leaving the stage with the caller's screen closes it without a
// call-back.
//
// Touches: the panel registers one by one at kTouchPriority, swallowing, and
// claims every touch that begins outside its plate (mRCBG), so nothing below
// the panel is reached while it is open; a touch on the plate goes on to the
// card views (-129) and the grid's scroller. The three buttons' menus share
// the panel's priority and are asked first.
//
// Who outlives whom: the layer it is shown on and the commander are held
// weakly; a commander that is gone, or that is no MiniRoleCardCommander,
// gets nothing and the panel closes all the same. List replies hold the
// opening they were asked from: a reply that comes after its opening closed
// is dropped. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/cards/Filter.h"
#include "game/cards/MiniCard.h"
#include "game/cards/PagedList.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/SharedPopUp.h"

class MiniRoleCard;
class ZTLabelTTF;
class ZTMenu;
class ZTSprite;

// The screen that opened the picker. Each member is optional.
class MiniRoleCardCommander {
public:
    // Camp mode: the record of the chosen card.
    virtual void mRCClick(const nlohmann::json& /*record*/) {}
    // Reincarnation mode: the chosen card views in the order chosen (emptied
    // right after the call).
    virtual void mRCClick(const std::vector<Ref<MiniCard>>& /*chosen*/) {}
    // The player cancelled.
    virtual void mRCClose(MiniRoleCard* /*picker*/) {}

protected:
    ~MiniRoleCardCommander() = default;
};

class MiniRoleCard : public SharedPopUp,
                     public MiniCardReceiver,
                     public PagedListView,
                     public ScrollManPageUp,
                     public ScrollManPageNext,
                     public FilterSelectedListener,
                     public FilterLoadCommander {
    ZT_CLASS(MiniRoleCard)

public:
    static constexpr int kTouchPriority = -138;
    static constexpr int kCampMode = 0;
    static constexpr int kRebornMode = 1;
    static constexpr std::size_t kMaxReborn = 5;
    static constexpr int kColumns = 4;
    static constexpr const char* kEndpoint = "list/rebornList";
    static constexpr const char* kTooMany = "最多选择五位将星";
    static constexpr const char* kNoneChosen = "请至少选择一位将星";

    static MiniRoleCard* sharedMiniRoleCard();
    bool init() override;

    // Opens the picker on the layer in camp or reincarnation mode.
    void loadWithCamp(ZTLayer* layer, ZTObject* commander);
    void loadWithReborn(ZTLayer* layer, ZTObject* commander);

    // Where the grid puts card i of a page whose views are w x h (whole
    // numbers), in the scroll view's content.
    static CGPoint campPlace(int i, int w, int h);
    static CGPoint rebornPlace(int i, int w, int h);

    // The card views' call-backs.
    void miniCardDown(MiniCard* card) override;
    void miniCardClick(MiniCard* card) override;
    void miniCardUp(MiniCard* card) override;
    // Choosing in camp and in reincarnation mode.
    void selectOne(MiniCard* card);
    void selectMore(MiniCard* card);

    // The buttons: confirm, cancel, sort.
    void confirm(ZTObject* sender);
    void close(ZTObject* sender);
    void showFilter(ZTObject* sender);
    // Closes without a call-back.
    using SharedPopUp::close;

    // The paging of reincarnation mode.
    void loadPage();
    void pageUp(ScrollMan* scroller) override;
    void pageNext(ScrollMan* scroller) override;
    void filterLoad(const std::string& code) override;
    void filterSelected(const std::string& label) override;

    // Claims (and swallows) a touch that begins outside the plate.
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override;

    int callType() const { return callType_; }
    const std::vector<Ref<MiniCard>>& itemList() const { return itemList_; }
    const std::vector<Ref<MiniCard>>& selectedList() const { return selectedList_; }
    const PagedList& paged() const { return paged_; }
    ZTLayer* introLayer() const { return introLayer_; }
    ZTSprite* mRCBG() const { return mRCBG_; }
    ZTSprite* title() const { return title_; }
    ZTLabelTTF* selectedLabel() const { return selectedLabel_; }
    ZTLabelTTF* pageLabel() const { return pageLabel_; }
    ZTLabelTTF* orderLabel() const { return orderLabel_; }
    ZTMenu* cancelButton() const { return cancelButton_; }
    ZTMenu* orderButton() const { return orderButton_; }
    ZTMenu* confirmButton() const { return confirmButton_; }

protected:
    ~MiniRoleCard() override = default;

    void clearOpening() override;

    void pagedListClear() override;
    void pagedListNavInfo(const nlohmann::json& pageInfo) override;
    void pagedListArrows(bool shown) override;
    void pagedListRows(const nlohmann::json& list) override;

private:
    // The panel, built anew at every load.
    void makeChildren();
    // Takes the picker off any layer and builds the panel.
    void prepare(ZTLayer* layer, ZTObject* commander, int callType, const char* title);
    // The shared scroller on the panel as the grid: its place, size, content
    // width and the one direction it moves in (ScrollMan setTypeUsed), no bar or arrows.
    ScrollMan* buildGrid(CGPoint position, CGSize size, float contentWidth, int typeUsed);
    // A card view of the record in the grid at the place of card `index`; null when none could be made.
    MiniCard* addToGrid(const nlohmann::json& record, int index, CGPoint (*place)(int, int, int));
    void confirmOne();
    void confirmMore();
    void cleanSelected();
    void cleanMiniCard();
    void showSelectedCount();
    MiniRoleCardCommander* commander() const;

    ZTWeak<ZTObject> parentCommander_;
    ZTWeak<ZTLayer> parentLayer_;
    // Children of the panel while it is open (made at every load).
    ZTLayer* introLayer_ = nullptr;
    ZTSprite* mRCBG_ = nullptr;
    ZTSprite* title_ = nullptr;
    ZTLabelTTF* selectedLabel_ = nullptr;
    ZTLabelTTF* pageLabel_ = nullptr;
    ZTLabelTTF* orderLabel_ = nullptr;
    ZTMenu* cancelButton_ = nullptr;
    ZTMenu* orderButton_ = nullptr;
    ZTMenu* confirmButton_ = nullptr;
    int callType_ = kCampMode;
    PagedList paged_{this, this, kEndpoint};
    std::vector<Ref<MiniCard>> itemList_;
    std::vector<Ref<MiniCard>> selectedList_;
};
