#include "game/entry/RootLayer.h"

#include <optional>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/HeroLayer.h"
#include "game/adventure/TrialLayer.h"
#include "game/adventure/TrialSubLayer.h"
#include "game/adventure/TrialActivityLayer.h"
#include "game/adventure/TrialActivitySubLayer.h"
#include "game/adventure/AssistingFriendLayer.h"
#include "game/adventure/PvpListLayer.h"
#include "game/adventure/SalaryLayer.h"
#include "game/cards/LineUpLayer.h"
#include "game/cards/SelectItemCard.h"
#include "game/cards/SelectRoleCard.h"
#include "game/entry/LaterScreens.h"
#include "game/entry/MainLayer.h"
#include "game/entry/SpriteManager.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/Overlays.h"
#include "game/shell/ScreenServices.h"
#include "platform/log/Log.h"

namespace {

using Row = RootLayer::ScreenRow;
constexpr auto kShown = RootLayer::InfoLine::Shown;
constexpr auto kHide = RootLayer::InfoLine::Hidden;
constexpr int kSame = RootLayer::kUnchanged;
constexpr bool kClear = true;
constexpr bool kKeep = false;
// A screen that is not built yet: NotBuiltLayer shows its name.
constexpr RootLayer::ScreenFactory kNotBuilt = nullptr;

constexpr auto kNoRelease = RootLayer::Release::None;
// A bottom-bar tab: other screens' art goes, this row's stays.
constexpr auto kTab = RootLayer::Release::OthersArt;

using Art = RootLayer::ScreenArt;
using Names = std::vector<std::string>;

// The camp sheets the lists, the PvP and friend tabs, adventure and the shop show cards with.
const Names kCampSheets = {"RegSel_Sheet.plist", "RegSelRoleS_Sheet.plist", "RegSelRoleZ_Sheet.plist"};

Names with(Names names, const Names& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// Home: its own sheet, the strip's small card frames, the notice it opens, the falling petals.
const Art kHomeArt = {
    .sheets = {"MainLayer_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Notice_Sheet.plist"},
    .animations = {"Petal.plist"},
};
const Art kTrialArt = {
    .sheets = with({"PveLineUpSprite_PveLineUpSheet.plist", "TitleSprite_Sheet.plist", "TrialSprite_Sheet.plist"},
                   kCampSheets),
    .animations = {},
};
// The stage list: its rows' sheet, the drops' icon frames and item icons.
const Art kTrialSubArt = {
    .sheets = {"TrialSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "ItemsSprite_Sheet.plist"},
    .animations = {},
};
ZTLayer* trialLayer() { return TrialLayer::layer(); }
ZTLayer* trialSubLayer() { return TrialSubLayer::layer(); }
// The friend list draws with what the PvP list draws with.
const Art kPvpArt = {
    .sheets = with({"PvpListSprite_Sheet.plist", "PveLineUpSprite_PveLineUpSheet.plist", "List_Sheet.plist",
                    "BSICardFrameSprite_Sheet.plist", "HeroList_Sheet.plist"},
                   kCampSheets),
    .animations = {},
};
// The salary exchange: the PvP header, its rows' background and frames, the reward icons.
const Art kSalaryArt = {
    .sheets = {"PvpListSprite_Sheet.plist", "List_Sheet.plist", "TaskSprite_Sheet.plist", "ItemsSprite_Sheet.plist",
               "BSICardFrameSprite_Sheet.plist"},
    .animations = {},
};
const Art kAdventureArt = {
    .sheets = with({"Adventure_Sheet.plist", "CallingFire_Sheet.plist", "CallingMan_Sheet.plist", "Calling_Sheet.plist",
                    "FisherMan_Sheet.plist", "FisherWater_Sheet.plist", "Fisher_Sheet.plist", "NvwaCome_Sheet.plist",
                    "Nvwa_Sheet.plist", "TaskSprite_Sheet.plist", "Reborn_Sheet.plist"},
                   kCampSheets),
    .animations = {"CallingFire.plist", "CallingMan.plist", "FishMan.plist", "FishWater.plist", "NvwaCome.plist",
                   "RebornAmazing.plist", "RebornBtnDo.plist", "RebornBtnPsychic.plist", "RebornMan.plist",
                   "RebornSweat.plist"},
};
// The assisting-friend picker: the list and title sheets, and the card frames and
// job icons of the candidates' rows.
const Art kAssistingFriendArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist"},
    .animations = {},
};
const Art kShopArt = {
    .sheets = with({"LotteryBGLight_Sheet1.plist", "LotteryBGLight_Sheet2.plist", "LotteryBadBook_Sheet.plist",
                    "LotteryBook_Sheet.plist", "LotteryLight_Sheet1.plist", "LotteryLight_Sheet2.plist",
                    "LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist", "Shop_Sheet.plist"},
                   kCampSheets),
    .animations = {"LotteryBGLight.plist", "LotteryBGLight2.plist", "LotteryBadBook.plist", "LotteryBook.plist",
                   "LotteryLight.plist", "LotteryLight2.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist"},
};

// The barracks: its tab bar and rows, the small cards on them, the sort pop-up.
const Art kBarracksArt = {
    .sheets = {"List_Sheet.plist", "HeroList_Sheet.plist", "BSICardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};

// The item picker: its rows and title bar, the icons on the rows.
const Art kItemPickerArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "ItemsSprite_Sheet.plist"},
    .animations = {},
};

// The card picker: its rows and title bar, the small and mini cards on them, the sort pop-up.
const Art kPickerArt = {
    .sheets = {"List_Sheet.plist", "TitleSprite_Sheet.plist", "BSICardFrameSprite_Sheet.plist",
               "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"},
    .animations = {},
};

// The screen names, the first matching row from the top applies. A screen
// that is built replaces kNotBuilt in its row with its factory and names the
// art it draws from (its init loads none), or, for the screens of the later
// layers, keeps kNotBuilt here and gets both from LaterScreens.cpp, e.g.
//   {"HeroLayer", [] () -> ZTLayer* { return HeroLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
//    {.sheets = {"HeroList_Sheet.plist"}, .animations = {}}},
// The six bottom-bar tabs come first; only they release other screens' art.
const std::vector<Row> kRows = {
    // name, factory, info line, art released, gameMode, gameSubMode, caches, art
    {"MainLayer", [] () -> ZTLayer* { return MainLayer::layer(); }, kShown, kTab, kSame, kSame, kClear, kHomeArt},
    {"TrialLayer", trialLayer, kShown, kTab, 0, 0, kClear, kTrialArt},
    {"PvpListLayer", [] () -> ZTLayer* { return PvpListLayer::layer(); }, kShown, kTab, 4, 0, kClear, kPvpArt},
    {"AdventureLayer", kNotBuilt, kHide, kTab, kSame, kSame, kClear, kAdventureArt},
    {"FriendLayer", kNotBuilt, kShown, kTab, kSame, kSame, kClear, kPvpArt},
    {"ShopLayer", kNotBuilt, kShown, kTab, kSame, kSame, kClear, kShopArt},
    // The trial lists by mode (TrialLayer layer reads the mode).
    {"returnTrialLayer", trialLayer, kShown, kNoRelease, kSame, kSame, kKeep, kTrialArt},
    {"normalTrialLayer", trialLayer, kShown, kNoRelease, 0, kSame, kKeep, kTrialArt},
    {"hardTrialLayer", trialLayer, kShown, kNoRelease, 1, kSame, kKeep, kTrialArt},
    {"TrialActivityLayer", [] () -> ZTLayer* { return TrialActivityLayer::layer(); }, kShown, kNoRelease, 2, kSame,
     kKeep, kTrialArt},
    {"towerTrialLayer", trialLayer, kShown, kNoRelease, 3, kSame, kKeep, kTrialArt},
    // MessageLayer layerWithAll, layerWithSys, layerWithFight, layerWithFriend.
    {"MessageLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"MessageLayerWithSys", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"MessageLayerWithFight", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"MessageLayerWithFriend", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    // StrengthenLayer layerWithWeapon, layerWithZhenfa, layerWithSkill.
    {"StrengthenLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"StrengthenLayerWithZhenfa", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"StrengthenLayerWithSkill", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    // SelectRoleCard layerWith<Mode>.
    {"selectPveMaster", [] () -> ZTLayer* { return SelectRoleCard::layerWithPveMaster(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPveSlave", [] () -> ZTLayer* { return SelectRoleCard::layerWithPveSlave(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPvpMaster", [] () -> ZTLayer* { return SelectRoleCard::layerWithPvpMaster(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectPvpSlave", [] () -> ZTLayer* { return SelectRoleCard::layerWithPvpSlave(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithUpgrade", [] () -> ZTLayer* { return SelectRoleCard::layerWithUpgrade(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithForUpgrade", [] () -> ZTLayer* { return SelectRoleCard::layerWithForUpgrade(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    {"selectWithEvolve", [] () -> ZTLayer* { return SelectRoleCard::layerWithEvolve(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kPickerArt},
    {"selectWithEquipWeapon", [] () -> ZTLayer* { return SelectRoleCard::layerWithEquipWeapon(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    {"selectWithEquipZhenfa", [] () -> ZTLayer* { return SelectRoleCard::layerWithEquipZhenfa(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kPickerArt},
    // SelectItemCard layerWith<Mode>.
    {"selectItemWithWeapon", [] () -> ZTLayer* { return SelectItemCard::layerWithWeapon(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherWeapon", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherWeapon(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithZhenfa", [] () -> ZTLayer* { return SelectItemCard::layerWithZhenfa(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherZhenfa", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherZhenfa(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithSkill", [] () -> ZTLayer* { return SelectItemCard::layerWithSkill(); }, kHide, kNoRelease,
     kSame, kSame, kKeep, kItemPickerArt},
    {"selectItemWithOtherSkill", [] () -> ZTLayer* { return SelectItemCard::layerWithOtherSkill(); }, kHide,
     kNoRelease, kSame, kSame, kKeep, kItemPickerArt},
    // Screens of their class's name, layer, without the info line.
    {"TrialSubLayer", trialSubLayer, kHide, kNoRelease, kSame, kSame, kKeep, kTrialSubArt},
    {"TrialActivitySubLayer", [] () -> ZTLayer* { return TrialActivitySubLayer::layer(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kTrialSubArt},
    {"HelpMainLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpCardsLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpCardsSubLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpWeaponsLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpZhenFasLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpItemsLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpSettingLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"HelpBindingLayer", kNotBuilt, kHide, kNoRelease, kSame, kSame, kKeep},
    {"AssistingFriendLayer", [] () -> ZTLayer* { return AssistingFriendLayer::layer(); }, kHide, kNoRelease, kSame,
     kSame, kKeep, kAssistingFriendArt},
    // The line-up releases the art of the other screens itself, once the team is sent off.
    {"LineUpLayer", [] () -> ZTLayer* { return LineUpLayer::layer(); }, kHide, kNoRelease, kSame, kSame, kKeep, {.sheets = {"PveLineUpSprite_PveLineUpSheet.plist"}, .animations = {}}},
    // Screens of their class's name that clear the hand-over caches.
    {"HeroLayer", [] () -> ZTLayer* { return HeroLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kClear,
     kBarracksArt},
    {"SaleLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kClear},
    {"ZeroLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kClear},
    {"SoulLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kClear},
    // Every other screen the game posts by its class's name.
    {"UpgradeLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"EvolveLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"PvpTeamLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"WeaponLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"ZhenfaLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"PackageLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"SkillLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"ItemLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"EnemyLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"FriendAddLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"SalaryLayer", [] () -> ZTLayer* { return SalaryLayer::layer(); }, kShown, kNoRelease, kSame, kSame, kKeep,
     kSalaryArt},
    {"ShopItemsLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"ShopDealLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
    {"ShopBuyLayer", kNotBuilt, kShown, kNoRelease, kSame, kSame, kKeep},
};

// The table: the rows above, each row still without a factory given the one
// LaterScreens.cpp names for it (with the art it names, when it names any).
const std::vector<Row>& screens() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> all = kRows;
        for (Row& row : all) {
            if (row.build) continue;
            if (const LaterScreen* later = laterScreen(row.name)) {
                row.build = later->build;
                if (!later->art.sheets.empty() || !later->art.animations.empty()) row.art = later->art;
            }
        }
        return all;
    }();
    return rows;
}

}  // namespace

const std::vector<RootLayer::ScreenRow>& RootLayer::screenTable() { return screens(); }

const RootLayer::ScreenRow* RootLayer::findScreen(const std::string& name) {
    for (const Row& row : screens()) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

std::vector<std::string> RootLayer::notBuiltScreens() {
    std::vector<std::string> names;
    for (const Row& row : screens()) {
        if (!row.build) names.emplace_back(row.name);
    }
    return names;
}

ZTScene* RootLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (RootLayer* layer = RootLayer::layer()) scene->addChild(layer);
    return scene;
}

RootLayer::~RootLayer() {
    if (observing_) ZTNotificationCenter::defaultCenter().removeObserver(this);
    KWUC* state = KWUC::sharedKWUC();
    if (state->rootLayer() == this) state->setRootLayer(nullptr);
}

bool RootLayer::init() {
    if (!ZTLayer::init()) return false;
    // The background and the bars draw from the shared sheets.
    loadArt({});

    setTouchEnabled(true);
    const Helper* helper = Helper::sharedHelper();
    winSizeH_ = helper->winSizeH();
    winSizeW_ = helper->winSizeW();
    winSizeHFix_ = helper->winSizeHFix();

    KWUC* state = KWUC::sharedKWUC();
    state->setRootLayer(this);

    // 246 points from the bottom on both phone screens.
    ui::addSprite(this, kBackgroundFrame, CGPointMake(winSizeW_, winSizeH_ + 7 - winSizeHFix_));
    addBars();
    // Nothing is on the stack of a scene being built: the first screen comes at once.
    switchLayer(state->defaultLayer());
    HockMan::sharedHockMan()->load(this, this, HockMan::kRootScene, false);
    return true;
}

void RootLayer::addBars() {
    // The shell's bars attach here, bottom bar first, each at its own z order.
    ScreenServices::shared().loadBars(this);
}

void RootLayer::onEnter() {
    ZTNotificationCenter::defaultCenter().addObserver(this, ZT_SELECTOR(RootLayer, loadLayer), kLoadLayer);
    observing_ = true;
    ZTLayer::onEnter();
}

void RootLayer::onExit() {
    ZTNotificationCenter::defaultCenter().removeObserver(this, kLoadLayer);
    observing_ = false;
    ZTLayer::onExit();
}

void RootLayer::loadLayer(ZTNotification* notification) {
    if (notification) selfLoadLayer(notification->objectText());
}

void RootLayer::selfLoadLayer(std::string name) {
    const bool queued = pendingLayer_.has_value();
    pendingLayer_ = std::move(name);
    if (queued) return;
    ZTWeak<RootLayer> self(this);
    ZTDirector::sharedDirector()->runAtEndOfEvent([self] {
        if (Ref<RootLayer> root = self.lock()) root->applyPendingLayer();
    });
}

void RootLayer::applyPendingLayer() {
    if (!pendingLayer_) return;
    std::string name = std::move(*pendingLayer_);
    pendingLayer_.reset();
    switchLayer(std::move(name));
}

void RootLayer::switchLayer(std::string name) {
    if (!checkLayer(name)) return;
    removeLayer();
    ScreenServices::shared().clickSound();
    getLayer(name);
    addLayer();
}

bool RootLayer::loadArt(const ScreenArt& art) {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    const auto sheetReady = [frames](const std::string& sheet) {
        if (frames->loadedFilenames().count(sheet)) return true;
        frames->addSpriteFramesWithFile(sheet);
        if (frames->loadedFilenames().count(sheet)) return true;
        platform::log::gameLog.error("the sheet \"{}\" cannot be loaded", sheet);
        return false;
    };
    // An animation list is stored under its stem ("Petal.plist" holds "Petal").
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    const auto animationReady = [animations](const std::string& list) {
        const std::string name = list.substr(0, list.rfind('.'));
        if (animations->animationByName(name)) return true;
        animations->addAnimationsWithFile(list);
        if (animations->animationByName(name)) return true;
        platform::log::gameLog.error("the animation list \"{}\" cannot be loaded", list);
        return false;
    };
    bool ready = sheetReady(kCommonSheet) && sheetReady(kBarSheet);
    for (const std::string& sheet : art.sheets) ready = ready && sheetReady(sheet);
    for (const std::string& list : art.animations) ready = ready && animationReady(list);
    return ready;
}

bool RootLayer::loadArtOf(const std::string& name) {
    const ScreenRow* row = findScreen(name);
    return row && loadArt(row->art);
}

void RootLayer::showScreenAlert(ZTNode* layer) { ZTAlert::sharedZTAlert()->show(false, std::nullopt, layer, false); }

void RootLayer::showAlert() {
    ZTNode* on = KWUC::sharedKWUC()->rootLayer();
    showScreenAlert(on ? on : this);
}

bool RootLayer::checkLayer(const std::string& name) {
    const ScreenRow* row = findScreen(name);
    if (!row) {
        platform::log::gameLog.error("LOADLAYER: no screen is named \"{}\"", name);
        return false;
    }
    if (name == "PvpListLayer" && KWUC::sharedKWUC()->userLevel() <= kPvpGateLevel) {
        ZTNode* on = KWUC::sharedKWUC()->rootLayer();
        if (CloudTip* tip = CloudTip::load(on ? on : this, this)) tip->show(kPvpGateText);
        return false;
    }
    if (!loadArt(row->art)) {
        platform::log::gameLog.error("LOADLAYER: the art of \"{}\" cannot be loaded", name);
        showAlert();
        return false;
    }
    return true;
}

void RootLayer::removeLayer() {
    Ref<ZTLayer> screen(runLayer_.get());
    runLayer_ = nullptr;
    // At the end of an event no handler of the screen is on the stack: it can go at once.
    if (screen) screen->takeOffStage();
}

void RootLayer::getLayer(const std::string& name) {
    KWUC* state = KWUC::sharedKWUC();
    state->setRunningLayer(name);
    ScreenServices& services = ScreenServices::shared();
    services.hideInfoBar(false);
    const ScreenRow* row = findScreen(name);
    if (!row) return;
    if (row->info == InfoLine::Hidden) services.hideInfoBar(true);
    if (row->release == Release::OthersArt) SpriteManager::sharedSpriteManager()->releaseSpriteExcludeScreen(*row);
    if (row->gameMode != kUnchanged) state->setGameMode(row->gameMode);
    if (row->gameSubMode != kUnchanged) state->setGameSubMode(row->gameSubMode);
    if (row->clearCache) state->removeCache();
    ZTLayer* screen = row->build ? row->build() : NotBuiltLayer::layerWithName(name);
    runLayer_ = screen;
    if (!screen) {
        platform::log::gameLog.error("LOADLAYER: the screen \"{}\" could not be made", name);
        showAlert();
    }
}

void RootLayer::addLayer() {
    if (ZTLayer* screen = runLayer_.get()) addChild(screen);
}
