/*
 * Runs the login scene from its title art to the tap that enters the game. KWUC's initGame picks
 * the route: at 0 HockMan's set-up call-back starts the version calls, at 1 onEnter() asks for the
 * zone list straight away. The login and zone panels do not exist until startupZones() builds
 * them, so call-backs that can come earlier test their pointers first. From then on one of the two
 * panels is visible at a time, and HockMan's call-backs switch the enter button on and off.
 */
#include "game/entry/LoginOrRegLayer.h"

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/textures/ZTTextTypes.h"
#include "game/entry/LoadProgress.h"
#include "game/entry/ZoneList.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/state/UDIDTools.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/device/IdleTimer.h"
#include "platform/log/Log.h"

using nlohmann::json;
using platform::log::gameLog;

namespace {

constexpr const char* kSceneName = "LoginOrRegLayer";
constexpr ztColor3B kLineColour{243, 231, 207};
constexpr ztColor3B kHintColour{218, 150, 54};
constexpr ztColor3B kRed{205, 10, 75};
// Used both for the height of the zone list's content and for the place of each row, so the two
// stay in step.
constexpr float kRowHeight = 30;

// The account and zone lines: a plain button under each, and the texts on them.
const ui::Button kLineButton{.normal = "ChoesButton", .pressAnimation = false};
const ui::TextStyle kLineText{.font = "Helvetica-Bold", .size = 16, .colour = kLineColour};
const ui::TextStyle kHintText{.font = "Helvetica-Bold", .size = 10, .colour = kHintColour};
// The red notes: the client version and the old-client warning.
const ui::TextStyle kNoteText{.size = 10, .colour = kRed, .box = {300, 50}};

}  // namespace

ZTScene* LoginOrRegLayer::scene() {
    ZTScene* scene = ZTScene::node();
    scene->addChild(LoginOrRegLayer::node());
    return scene;
}

// Defined here, where LoadProgress is a complete type: the header only declares it, and a Ref
// member releases it.
LoginOrRegLayer::~LoginOrRegLayer() = default;

bool LoginOrRegLayer::init() {
    if (!ZTLayer::init()) return false;
    KWUC* state = KWUC::sharedKWUC();
    // The last argument is true while initGame is still 0, that is, until a zone list has arrived
    // in startupZones().
    HockMan::sharedHockMan()->load(this, this, kSceneName, state->initGame() == 0);

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->spriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    // Each sheet is loaded only when its probe frame is missing. Welcome_Sheet matters beyond this
    // method: LoadProgress makes its bar from the frame "Progress" and does not load that sheet
    // itself.
    if (!frames->spriteFrameByName("Progress")) frames->addSpriteFramesWithFile("Welcome_Sheet.plist");

    SoundController::sharedSoundController()->playBackGroundMusic(false);
    // The screen stays awake when the player asked for it (KWUC closeScreen).
    platform::setIdleTimerDisabled(state->closeScreen() == 1);

    setTouchEnabled(true);
    // Must be set before the version label and the StartupCalls below, which both take it.
    clientVersion_ = Settings::shared().clientVersion;
    state->setUDID(UDIDTools::UDID());

    ui::logPageView(this, kSceneName);
    Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "LoginBG", helper->cpYF(0, 0, 0));

    ZTSprite* title = ui::addSprite(this, "LoginLogo", helper->cp(0, 190, 0, -36));
    // Starts huge and clear. In the sequence below it shrinks to 0.8 between 0.8 s and 1.15 s,
    // while its fade runs on to 2.0 s; the emblem follows 0.1 s later, at 2.1 s.
    title->setScale(16);
    title->setOpacity(0);
    ZTSprite* emblem = ui::addSprite(this, "LoginLogoMin", helper->cp(19.35f, 185, 0, -36));
    emblem->setScale(0.85f);
    // Hidden until its turn in the sequence. 3600 degrees in 120 s is ten turns of 12 s each.
    emblem->setOpacity(0);

    // The title drops in, then the emblem fades in and turns slowly for two minutes.
    runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.8f),
         ZTTargetedAction::actionWithTarget(
             title, ZTSpawn::actions({ZTFadeIn::actionWithDuration(1.2f), ZTScaleTo::actionWithDuration(0.35f, 0.8f)})),
         ZTDelayTime::actionWithDuration(0.1f),
         ZTTargetedAction::actionWithTarget(
             emblem, ZTSpawn::actions({ZTFadeIn::actionWithDuration(0.6f), ZTRotateBy::actionWithDuration(120, 3600)}))}));

    ui::addLabel(this, fmt::format("v{}", clientVersion_), kNoteText, helper->cp(-130, -230));

    // Made in init() because onEnter() and hockInitFinished() call it without a null test. This
    // layer is passed as the view that receives the startup... call-backs.
    queue_ = ztMake<StartupCalls>(ZT_INIT(initWithLayer, this, clientVersion_));
    return true;
}

void LoginOrRegLayer::onEnter() {
    // On the first route nothing is asked here: the queue waits for hockInitFinished(). As
    // initGame turns 1 only in startupZones(), a login scene made before any zone list came takes
    // the first route again.
    if (KWUC::sharedKWUC()->initGame() == 1) queue_->loadServerList();
    ZTLayer::onEnter();
}

// ---- The panels

void LoginOrRegLayer::loginUI() {
    Helper* helper = Helper::sharedHelper();
    ZTLayer* panel = ZTLayer::node();
    panel->setPosition(CGPointZero);
    panel->setAnchorPoint(CGPointZero);

    // The two lines' buttons, stacked 8 points apart about (0, -112), the account line on top.
    const CGPoint lines = helper->cp(0, -112);
    // Both buttons are created at the same point and then moved apart by half a step each.
    loginOrRegItem_ = ui::addButton(panel, kLineButton, lines, this, ZT_SELECTOR(LoginOrRegLayer, loginOrReg));
    selectServerItem_ = ui::addButton(panel, kLineButton, lines, this, ZT_SELECTOR(LoginOrRegLayer, selectServer));
    // Half a button plus half of the 8 point gap. A button 36 points high gives a step of 22, so
    // the lines lie at -112 + 22 = -90 and -112 - 22 = -134, the heights of the texts added below.
    // Keep these numbers together when the art or the gap changes.
    const float lineStep = loginOrRegItem_->contentSize().height / 2 + 4;
    loginOrRegItem_->setPosition(CGPointMake(0, lineStep));
    selectServerItem_->setPosition(CGPointMake(0, -lineStep));

    enterGameMenuItem_ = ui::addButton(panel, {"EnterGame", "EnterGameOn", "EnterGameOff"}, helper->cp(0, -190), this,
                                       ZT_SELECTOR(LoginOrRegLayer, enterGame));
    // Disabled until an account is known: startupZones() enables it for a remembered account,
    // hockLoginFinished() for a new sign-in.
    enterGameMenuItem_->setIsEnabled(false);

    KWUC* state = KWUC::sharedKWUC();
    loginText_ = ui::addLabel(panel, kLoginOrRegister, kLineText, helper->cp(0, -90));
    // The nick replaces the sign-in text only when it is longer than one char and HockMan reports
    // a login. This does not enable the enter button.
    if (state->hockNick().size() > 1 && HockMan::sharedHockMan()->isLogined()) loginText_->setString(state->hockNick());
    ui::addLabel(panel, kSwitchAccount, kHintText, helper->cp(100, -90));
    serverText_ = ui::addLabel(panel, kLoadingText, kLineText, helper->cp(0, -134));
    ui::addLabel(panel, kPickZone, kHintText, helper->cp(100, -134));

    addChild(panel);
    loginUILayer_ = panel;
}

void LoginOrRegLayer::serverListUI(const json& zones) {
    Helper* helper = Helper::sharedHelper();
    ZTLayer* panel = ZTLayer::node();
    panel->setPosition(CGPointZero);
    panel->setAnchorPoint(CGPointZero);

    closeServerItem_ = ui::addButton(panel, {.normal = "CloseButtonCircle", .z = 1}, helper->cp(105, -25), this,
                                     ZT_SELECTOR(LoginOrRegLayer, exitSelectServer));
    ZTSprite* back = ui::addSprite(panel, "SelectServerBackground", helper->cp(0, -115));

    // The panel's size as shown: on a screen that is not retina its art is drawn
    // at half scale, so its content size is twice what the panel covers.
    const CGSize backSize = back->boundingBox().size;
    // Leaves a margin of 4 points on each side; the list's origin below is the background's lower
    // left corner moved in by the same 4.
    const CGSize viewSize = CGSizeMake(backSize.width - 8, backSize.height - 8);
    VKScrollView* list = VKScrollView::viewWithViewSize(viewSize);
    list->setPosition(CGPointMake(back->position().x - backSize.width / 2 + 4,
                                  back->position().y - backSize.height / 2 + 4));
    CGSize content = viewSize;
    // Anything but an array counts as an empty list, so the panel is still built, without rows.
    const std::size_t count = zones.is_array() ? zones.size() : 0;
    // The content grows only when the rows do not fit. In a view 200 high, 10 rows need 300, while
    // 3 rows keep the content at 200.
    if (static_cast<float>(count) * kRowHeight > viewSize.height) content.height = static_cast<float>(count) * kRowHeight;
    list->setContentSize(content);
    list->setDirection(VKScrollView::kVertical);
    list->setScrollType(4);
    // Scrolls to the top, as y runs upwards. With a view of 200 and a content of 300 the offset is
    // -100; when everything fits it is 0.
    list->setContentOffset(CGPointMake(0, viewSize.height - content.height));
    panel->addChild(list);
    selectServerView_ = list;

    for (std::size_t k = 0; k < count; ++k) {
        SelectServerItem* row = SelectServerItem::itemWithDict(zones[k]);
        // Rows hang from the top edge of the content. At a height of 300 the first row lies at 270
        // and the tenth at 0; at a height of 200 the first lies at 170.
        row->setPosition(CGPointMake(0, content.height - kRowHeight * static_cast<float>(k) - kRowHeight));
        row->setParentLayer(list);
        // A chosen row reports back to selectedServer() through this pointer.
        row->setParentCommander(this);
        list->addChild(row);
    }

    KWUC* state = KWUC::sharedKWUC();
    // Gives an index into zones, or nothing, in which case serverID_ stays as it was and the zone
    // line keeps its loading text.
    if (const auto chosen = preselectZone(zones, state->lastServerID(), state->userServerID())) {
        const json& zone = zones[*chosen];
        serverID_ = ztJsonString(ztJsonMember(zone, "f_ip"));
        // The preselected zone is stored just like a tapped one, so the player can enter without
        // opening the list.
        state->setUserServerID(serverID_);
        // The zone line belongs to the login panel, so loginUI() has to run before this method.
        if (serverText_) serverText_->setString(zoneDisplayName(zone));
    }

    addChild(panel);
    serverUILayer_ = panel;
}

// ---- The buttons

void LoginOrRegLayer::loginOrReg(ZTObject* /*sender*/) {
    // Ignored while the zone list covers for the login panel.
    if (loginUILayer_ && loginUILayer_->isVisible()) HockMan::sharedHockMan()->switchAccount();
}

void LoginOrRegLayer::selectServer(ZTObject* /*sender*/) {
    if (loginUILayer_) loginUILayer_->setVisible(false);
    if (serverUILayer_) serverUILayer_->setVisible(true);
}

void LoginOrRegLayer::exitSelectServer(ZTObject* /*sender*/) {
    // Clears the list's touch state before it is hidden. The close button and a chosen row both
    // leave through here.
    if (selectServerView_) selectServerView_->resetTouches();
    if (loginUILayer_) loginUILayer_->setVisible(true);
    if (serverUILayer_) serverUILayer_->setVisible(false);
}

void LoginOrRegLayer::selectedServer(const std::string& serverIP, const std::string& serverName) {
    // The first choice hides the panel, so a second one arriving after it is dropped.
    if (!serverUILayer_ || !serverUILayer_->isVisible()) return;
    exitSelectServer(nullptr);
    chooseZone(serverIP, serverName);
}

void LoginOrRegLayer::chooseZone(const std::string& serverIP, const std::string& serverName) {
    // The layer's own id and KWUC's are written together and must stay equal.
    serverID_ = serverIP;
    KWUC::sharedKWUC()->setUserServerID(serverIP);
    if (serverText_) serverText_->setString(serverName);
}

void LoginOrRegLayer::enterGame(ZTObject* /*sender*/) {
    if (!enterGameMenuItem_ || !enterGameMenuItem_->isEnabled()) return;
    HockMan* hock = HockMan::sharedHockMan();
    // Without a usable login nothing is sent; the player gets the alert instead.
    if (hock->checkLoginInput()) {
        hock->loginToServer();
        return;
    }
    FoundationUI::shared().showAlert(std::string(kPleaseLogin), this, nullptr);
}

// ---- The start-up calls

void LoginOrRegLayer::startupOldClient() {
    // A copy, so that the shared note style keeps its size of 10 for the version label.
    ui::TextStyle warning = kNoteText;
    warning.size = 16;
    ui::addLabel(this, StartupCalls::kOldClientText, warning, Helper::sharedHelper()->cp(0, -148))->setTag(kOldClientTag);
}

void LoginOrRegLayer::startupShowProgress() {
    // The dialog is built once per scene. The Ref survives close(), and a closed dialog has no
    // parent, so neither branch brings it back; the second only shows one that is attached but
    // hidden.
    if (!downloadAlertSprite_) {
        downloadAlertSprite_ = LoadProgress::loadWithLayer(this);
        downloadAlertSprite_->show();
    } else if (!downloadAlertSprite_->isVisible() && downloadAlertSprite_->parent()) {
        downloadAlertSprite_->show();
    }
}

void LoginOrRegLayer::startupDownloadStarted(const std::string& label) {
    if (downloadAlertSprite_ && downloadAlertSprite_->downloadFilename()) {
        downloadAlertSprite_->downloadFilename()->setString(label);
    }
}

void LoginOrRegLayer::startupProgress(double fraction) {
    // Progress reported before the dialog exists is ignored.
    if (downloadAlertSprite_) downloadAlertSprite_->setProgress(fraction);
}

void LoginOrRegLayer::startupCloseProgress() {
    if (downloadAlertSprite_) downloadAlertSprite_->close();
}

void LoginOrRegLayer::startupDownloadFailed(const std::string& label, const std::string& reason) {
    // The log gets the label and the reason; the player sees the queue's own text.
    gameLog.warn("login scene: the {} download failed: {}", label, reason);
    // The old file stays; confirming the alert continues the download.
    FoundationUI::shared().showAlert(std::string(queue_->downloadFailureText()), this, queue_.get());
}

void LoginOrRegLayer::startupZones(const json& zones) {
    // The calls below reach HockMan, which may lead to this scene being replaced; the reference
    // keeps the layer valid until the method returns.
    Ref<LoginOrRegLayer> keep(this);
    loginUI();
    // Comes after loginUI() because it writes the preselected zone's name into that panel's label.
    // The list then starts hidden, to be opened by selectServer().
    serverListUI(zones);
    serverUILayer_->setVisible(false);

    KWUC* state = KWUC::sharedKWUC();
    if (state->initGame() == 0) {
        // Set before login(), so any login scene entered from now on takes the short route in
        // onEnter(). The outcome of the login comes back through the call-backs below.
        state->setInitGame(1);
        HockMan::sharedHockMan()->login();
        return;
    }
    // On a later entry the remembered account is enough, but only with nick, UID and SID all
    // present. If one is missing the button stays disabled until hockLoginFinished().
    if (!state->hockNick().empty() && !state->hockUID().empty() && !state->hockSID().empty()) {
        loginText_->setString(state->hockNick());
        enterGameMenuItem_->setIsEnabled(true);
    }
}

// ---- HockMan

void LoginOrRegLayer::hockInitFinished(HockMan* /*hock*/) { queue_->loadClientVersion(); }

void LoginOrRegLayer::hockLoginFinished(const platform::ChannelMember& /*member*/) {
    // May be called before the panels exist; startupZones() later reads the nick from KWUC itself.
    if (loginText_) loginText_->setString(KWUC::sharedKWUC()->hockNick());
    if (enterGameMenuItem_) enterGameMenuItem_->setIsEnabled(true);
}

void LoginOrRegLayer::hockLoginFail(const std::string& text) {
    FoundationUI::shared().showAlert(text, this, nullptr);
    // Only the button changes: the account line keeps its text, unlike in hockLeavePlatform().
    if (enterGameMenuItem_) enterGameMenuItem_->setIsEnabled(false);
}

void LoginOrRegLayer::hockLeavePlatform(const std::string& /*text*/) {
    if (loginText_) loginText_->setString(kLoginOrRegister);
    if (enterGameMenuItem_) enterGameMenuItem_->setIsEnabled(false);
}

// The title sequence runs on the layer, not on the sprites, so this also ends the emblem's
// two-minute turn.
void LoginOrRegLayer::hockLoginToServerFinished(const json& /*payload*/) { stopAllActions(); }

void showFreshLoginScene() {
    ZTDirector* director = ZTDirector::sharedDirector();
    ZTScene* scene = LoginOrRegLayer::scene();
    // The director can replace only a scene that is running; the very first one has to be started
    // with runWithScene().
    if (director->runningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
}
