/*
 * Runs a hub screen that shows one page at a time under a strip of entry buttons. init builds the
 * fixed frame and asks for the entries; the reply fills the strip through showPage and then adds
 * the page through loadSubPage. A tap comes in at adventureItemClick, which swaps the page and
 * leaves the strip alone. layerType_ links the two halves: it is set from KWUC or from the tapped
 * entry, and loadSubPage reads it to choose the page and the mask.
 */
#include "game/adventure/AdventureLayer.h"

#include <algorithm>

#include "engine/render/sprites/ZTSprite.h"
#include "game/adventure/CallingLayer.h"
#include "game/adventure/FisherLayer.h"
#include "game/adventure/NvwaLayer.h"
#include "game/adventure/RewardLayer.h"
#include "game/cultivation/RebornLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"

AdventureLayer* AdventureLayer::layer() { return ztCreate<AdventureLayer>(ZT_INIT(init)); }

AdventureLayer::~AdventureLayer() {
    cleanMenu();
    KWUC* state = KWUC::sharedKWUC();
    // Another hub may have registered itself before this one is destroyed, so the pointer is
    // cleared only while it still names this hub.
    if (state->parentLayer() == this) state->setParentLayer(nullptr);
}

bool AdventureLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("AdventureArrow", "Adventure_Sheet.plist");
    enableOneByOneTouches(kTouchPriority, false);
    KWUC* state = KWUC::sharedKWUC();
    state->setParentLayer(this);
    // Read before the request goes out, since showPage may set the shared default back to kTasks;
    // this copy keeps the choice for loadSubPage.
    layerType_ = state->defaultAdventure();
    itemList_.clear();
    navInfoDict_ = nlohmann::json::object();

    const Helper* helper = Helper::sharedHelper();
    listNavBG_ = ui::addSprite(this, "AdventureUIBG", helper->cp(0, 117), 12);
    myScrollView_ = VKScrollView::viewWithViewSize(CGSizeMake(kViewWidth, kViewHeight));
    myScrollView_->setScrollType(3);
    myScrollView_->setDirection(VKScrollView::kHorizontal);
    myScrollView_->setDelegate(this);
    myScrollView_->setPosition(helper->cp(-122, 105));
    addChild(myScrollView_, 13);
    ui::addSprite(this, "AdventureArrow", helper->cp(0, 134), 14);
    BGMask_ = ui::addSprite(this, "AdventureUIBGMask", helper->cp(0, 198), 15);
    // Comes last because the reply's handlers use myScrollView_ and BGMask_, which must exist by
    // then.
    loadPage();
    return true;
}


void AdventureLayer::onExit() {
    // The base class goes first so that cleanMenu finds the hub off the stage and drops only the
    // records.
    ZTLayer::onExit();
    cleanMenu();
}

void AdventureLayer::loadPage() {
    // The overlay goes on the root layer, which outlives the hub: a hub switched away while its
    // list is asked for leaves no overlay behind on a screen that is off the stage.
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    ZTWeak<AdventureLayer> weak(this);
    GameCall::send(
        root ? root : this, kPath, nlohmann::json::object(),
        [weak](const nlohmann::json& payload) {
            // The lock yields a strong reference, so the hub cannot be destroyed while its handler
            // runs.
            if (Ref<AdventureLayer> hub = weak.lock()) hub->requestFinished(payload);
        },
        {.loading = GameCallOptions::Loading::Still, .action = "getList", .failureAlert = std::nullopt},
        [weak] {
            if (Ref<AdventureLayer> hub = weak.lock()) hub->requestFailed();
        });
}

void AdventureLayer::requestFinished(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    // A list that is not an array is taken as an empty one, and the page is still added
    // afterwards.
    showPage(ztJsonMember(payload, "list"));
    loadSubPage();
}

void AdventureLayer::requestFailed() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    FoundationUI::shared().showAlert(std::string(GameCallOptions::kNetworkErrorText), root ? root : this, nullptr);
}

float AdventureLayer::stripWidth(std::size_t buttons) {
    // Four buttons give 72 * 4 + 4 = 292. Three give only 220, so the minimum of 246 + 1 = 247
    // applies.
    return std::max(kPitch * static_cast<float>(buttons) + 4, kViewWidth + 1);
}

void AdventureLayer::showPage(const nlohmann::json& list) {
    const nlohmann::json rows = SqlMan::sharedSqlMan()->getAdventureRows(list.is_array() ? list : nlohmann::json::array());
    KWUC* state = KWUC::sharedKWUC();
    std::size_t shown = 0;
    for (const nlohmann::json& row : rows) {
        // An id the game database has no row for has no button art: no button.
        if (ztJsonString(ztJsonMember(row, "f_id")).empty() || ztJsonString(ztJsonMember(row, "f_menu_off")).empty()) {
            continue;
        }
        // When the chosen entry is not in the list, navInfoDict_ stays as it was and the shared
        // default is kept, yet loadSubPage still builds the page of layerType_.
        if (ztJsonInt(ztJsonMember(row, "f_id")) == layerType_) {
            navInfoDict_ = row;
            state->setDefaultAdventure(kTasks);
        }
        AdventureMenuItem* item = AdventureMenuItem::itemWithDict(row);
        if (!item) continue;
        item->setParentLayer(myScrollView_);
        item->setParentCommander(this);
        const CGSize size = item->contentSize();
        // For a button 68 points wide in the second place, x is 72 * 1 + 34 + 2 = 108.
        item->setPosition(CGPointMake(kPitch * static_cast<float>(shown) + size.width / 2 + 2, size.height / 2 + 7));
        myScrollView_->addChild(item);
        itemList_.emplace_back(item);
        // Counts only the buttons really added, so a row that was passed over leaves no gap in the
        // strip.
        ++shown;
    }
    if (shown == 0) return;
    myScrollView_->setContentSize(CGSizeMake(stripWidth(shown), kViewHeight));
}

const char* AdventureLayer::pageName(int entryId) {
    // The ids here and in pageOf must stay in step, or the name would no longer match the page
    // that is made.
    switch (entryId) {
        case 2: return "FisherLayer";
        case 3: return "NvwaLayer";
        case 4: return "CallingLayer";
        case 5: return "RebornLayer";
        default: return "RewardLayer";
    }
}

ZTLayer* AdventureLayer::pageOf(int entryId) {
    switch (entryId) {
        case 2: return FisherLayer::layer();
        case 3: return NvwaLayer::layer();
        case 4: return CallingLayer::layer();
        case 5: return RebornLayer::layer();
        default: return RewardLayer::layer();
    }
}

void AdventureLayer::loadSubPage() {
    BGMask_->setVisible(layerType_ != kTasks);
    // runLayer_ does not own the page; addChild is what keeps it alive. The pointer is overwritten
    // here, so a page already on show has to go through removeSubPage first.
    runLayer_ = pageOf(layerType_);
    if (runLayer_) addChild(runLayer_, 0);
}

void AdventureLayer::removeSubPage() {
    if (!runLayer_) return;
    // The local reference keeps the page alive until the last call, as leaving its parent may
    // release the only other one. runLayer_ is cleared first so that nothing run by the teardown
    // reaches the page through it.
    Ref<ZTLayer> page(runLayer_);
    runLayer_ = nullptr;
    page->stopAllActions();
    page->removeAllChildrenWithCleanup(true);
    page->removeFromParentAndCleanup(true);
}

void AdventureLayer::adventureItemClick(AdventureMenuItem* item) {
    removeSubPage();
    // Must be set before loadSubPage, which picks the new page from it.
    layerType_ = ztJsonInt(ztJsonMember(item->itemDict(), "f_id"));
    navInfoDict_ = item->itemDict();
    loadSubPage();
    SoundController::sharedSoundController()->buttonClickSound();
}

void AdventureLayer::cleanMenu() {
    // Off the stage (leaving, or going) the buttons go with the hub: only the records are dropped.
    const bool detach = isRunning();
    for (const Ref<AdventureMenuItem>& item : itemList_) {
        item->delItemDict();
        if (!detach) continue;
        item->removeAllChildrenWithCleanup(true);
        item->removeFromParentAndCleanup(true);
    }
    // Releases the hub's own references. A second call, as from the destructor after onExit, finds
    // the list empty and does no harm.
    itemList_.clear();
    navInfoDict_ = nlohmann::json::object();
}

bool AdventureLayer::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
