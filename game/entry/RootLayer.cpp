#include "game/entry/RootLayer.h"

#include <optional>

#include "engine/core/support/ZTArray.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/nodes/ZTScene.h"
#include "game/foundation/ui/NotBuiltLayer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/entry/MainLayer.h"
#include "game/entry/SpriteManager.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/Overlays.h"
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

using SM = SpriteManager;

// The screen names, the first matching row from the top applies. A screen
// that is built replaces kNotBuilt in its row with its factory, e.g.
//   {"HeroLayer", [] () -> ZTLayer* { return HeroLayer::layer(); }, kShown, nullptr, kSame, kSame, kClear},
// The six bottom-bar tabs come first; only they release other screens' art.
const std::vector<Row> kScreens = {
    // name, factory, info line, art released, gameMode, gameSubMode, caches, sheets
    {"MainLayer", [] () -> ZTLayer* { return MainLayer::layer(); }, kShown, &SM::releaseSpriteExcludeMainLayer, kSame, kSame, kClear, {"MainLayer_Sheet.plist"}},
    {"TrialLayer", kNotBuilt, kShown, &SM::releaseSpriteExcludeTrialLayer, 0, 0, kClear},
    {"PvpListLayer", kNotBuilt, kShown, &SM::releaseSpriteExcludePvpLayer, 4, 0, kClear},
    {"AdventureLayer", kNotBuilt, kHide, &SM::releaseSpriteExcludeAdventureLayer, kSame, kSame, kClear},
    {"FriendLayer", kNotBuilt, kShown, &SM::releaseSpriteExcludeFriendLayer, kSame, kSame, kClear},
    {"ShopLayer", kNotBuilt, kShown, &SM::releaseSpriteExcludeShopLayer, kSame, kSame, kClear},
    // The trial lists by mode (TrialLayer layer reads the mode).
    {"returnTrialLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"normalTrialLayer", kNotBuilt, kShown, nullptr, 0, kSame, kKeep},
    {"hardTrialLayer", kNotBuilt, kShown, nullptr, 1, kSame, kKeep},
    {"TrialActivityLayer", kNotBuilt, kShown, nullptr, 2, kSame, kKeep},
    {"towerTrialLayer", kNotBuilt, kShown, nullptr, 3, kSame, kKeep},
    // MessageLayer layerWithAll, layerWithSys, layerWithFight, layerWithFriend.
    {"MessageLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"MessageLayerWithSys", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"MessageLayerWithFight", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"MessageLayerWithFriend", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    // StrengthenLayer layerWithWeapon, layerWithZhenfa, layerWithSkill.
    {"StrengthenLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"StrengthenLayerWithZhenfa", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"StrengthenLayerWithSkill", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    // SelectRoleCard layerWith<Mode>.
    {"selectPveMaster", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectPveSlave", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectPvpMaster", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectPvpSlave", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectWithUpgrade", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectWithForUpgrade", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectWithEvolve", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectWithEquipWeapon", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectWithEquipZhenfa", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    // SelectItemCard layerWith<Mode>.
    {"selectItemWithWeapon", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectItemWithOtherWeapon", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectItemWithZhenfa", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectItemWithOtherZhenfa", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectItemWithSkill", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"selectItemWithOtherSkill", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    // Screens of their class's name, layer, without the info line.
    {"TrialSubLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"TrialActivitySubLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpMainLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpCardsLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpCardsSubLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpWeaponsLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpZhenFasLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpItemsLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpSettingLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"HelpBindingLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"AssistingFriendLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    {"LineUpLayer", kNotBuilt, kHide, nullptr, kSame, kSame, kKeep},
    // Screens of their class's name that clear the hand-over caches.
    {"HeroLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kClear},
    {"SaleLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kClear},
    {"ZeroLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kClear},
    {"SoulLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kClear},
    // Every other screen the game posts by its class's name.
    {"UpgradeLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"EvolveLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"PvpTeamLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"WeaponLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"ZhenfaLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"PackageLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"SkillLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"ItemLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"EnemyLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"FriendAddLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"SalaryLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"ShopItemsLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"ShopDealLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
    {"ShopBuyLayer", kNotBuilt, kShown, nullptr, kSame, kSame, kKeep},
};

}  // namespace

const std::vector<RootLayer::ScreenRow>& RootLayer::screenTable() { return kScreens; }

const RootLayer::ScreenRow* RootLayer::findScreen(const std::string& name) {
    for (const Row& row : kScreens) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

std::vector<std::string> RootLayer::notBuiltScreens() {
    std::vector<std::string> names;
    for (const Row& row : kScreens) {
        if (!row.build) names.emplace_back(row.name);
    }
    return names;
}

RootLayer::Shell& RootLayer::shell() {
    static Shell installed{
        .loadBars = {},
        .hideInfoBar = {},
        .clickSound = [] { SoundController::sharedSoundController()->buttonClickSound(); },
    };
    return installed;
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
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName(kCommonCheckFrame)) frames->addSpriteFramesWithFile(kCommonSheet);
    if (!frames->checkSpriteFrameByName(kBarCheckFrame)) frames->addSpriteFramesWithFile(kBarSheet);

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
    selfLoadLayer(state->defaultLayer());
    HockMan::sharedHockMan()->load(this, this, HockMan::kRootScene, false);
    return true;
}

void RootLayer::addBars() {
    // The shell's bars attach here, bottom bar first, each at its own z order.
    if (shell().loadBars) shell().loadBars(this);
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
    if (!checkLayer(name)) return;
    removeLayer();
    if (shell().clickSound) shell().clickSound();
    getLayer(name);
    addLayer();
}

bool RootLayer::loadSheets(const ScreenRow& row) {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    const auto ready = [frames](const std::string& sheet) {
        frames->addSpriteFramesWithFile(sheet);
        return frames->loadedFilenames().count(sheet) > 0;
    };
    if (!ready(kCommonSheet) || !ready(kBarSheet)) return false;
    for (const std::string& sheet : row.sheets) {
        if (!ready(sheet)) return false;
    }
    return true;
}

void RootLayer::showAlert() {
    ZTNode* on = KWUC::sharedKWUC()->rootLayer();
    ZTAlert::sharedZTAlert()->show(false, std::nullopt, on ? on : this, false);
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
    if (!loadSheets(*row)) {
        platform::log::gameLog.error("LOADLAYER: the art of \"{}\" cannot be loaded", name);
        showAlert();
        return false;
    }
    return true;
}

void RootLayer::removeLayer() {
    Ref<ZTLayer> screen(runLayer_.get());
    runLayer_ = nullptr;
    if (!screen) return;
    // The poster of the switch may still be on the stack (a button's handler):
    // the screen and its direct children outlive the current event.
    screen->retain();
    screen->autorelease();
    if (const ZTArray* children = screen->children()) {
        for (ZTObject* child : *children) {
            child->retain();
            child->autorelease();
        }
    }
    screen->stopAllActions();
    screen->removeAllChildrenWithCleanup(true);
    screen->removeFromParentAndCleanup(true);
}

void RootLayer::getLayer(const std::string& name) {
    KWUC* state = KWUC::sharedKWUC();
    state->setRunningLayer(name);
    Shell& bars = shell();
    if (bars.hideInfoBar) bars.hideInfoBar(false);
    const ScreenRow* row = findScreen(name);
    if (!row) return;
    if (row->info == InfoLine::Hidden && bars.hideInfoBar) bars.hideInfoBar(true);
    if (row->release) (SpriteManager::sharedSpriteManager()->*(row->release))();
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
