#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/net/CryptMan.h"
#include "tests/game/foundation/ui/OverlayFixture.h"
#include "tests/support/HeadlessGL.h"

namespace {

// A commander that records its call-backs with the alert's tag.
class AlertProbe : public ZTObject, public ZTAlertCommander {
    ZT_CLASS(AlertProbe)

public:
    void zTAClose(ZTAlert* alert) override { calls.push_back("close:" + (alert ? alert->callTag() : "")); }
    void zTACancel(ZTAlert* alert) override { calls.push_back("cancel:" + (alert ? alert->callTag() : "")); }
    std::vector<std::string> calls;

protected:
    ~AlertProbe() override = default;
};

// A screen layer that is itself a commander (the alert falls back to it).
class CommanderLayer : public ZTLayer, public ZTAlertCommander {
    ZT_CLASS(CommanderLayer)

public:
    void zTAClose(ZTAlert*) override { ++closes; }
    int closes = 0;

protected:
    ~CommanderLayer() override = default;
};

// The alert's confirm and cancel buttons in GL points.
CGPoint buttonPoint(const ZTMenu* menu) {
    const CGPoint alert = ZTAlert::sharedZTAlert()->position();
    return CGPointMake(alert.x + menu->position().x, alert.y + menu->position().y);
}

class AlertTest : public OverlayTest {};

TEST_F(AlertTest, MessageAndButtonsOfEachShow) {
    struct Case {
        bool twoButtons;
        std::optional<std::string> message;
        std::string shown;
        float confirmX;
    };
    const Case cases[] = {
        {false, std::nullopt, "系统繁忙, 请稍候重试", 0},
        {true, std::string("网络连接失败"), "网络连接失败", 50},
        // A message that shows nothing is no message.
        {false, std::string(""), "系统繁忙, 请稍候重试", 0},
        {true, std::string(" \t\n"), "系统繁忙, 请稍候重试", 50},
        {false, std::string(" 体力不足 "), " 体力不足 ", 0},
    };
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        alert->show(c.twoButtons, c.message, scene_, false);
        EXPECT_TRUE(alert->running());
        EXPECT_EQ(alert->parent(), scene_);
        EXPECT_EQ(alert->zOrder(), 100);
        EXPECT_EQ(alert->message(), c.shown);
        EXPECT_EQ(alert->position(), centre());
        EXPECT_EQ(alert->confirmMenu()->position(), CGPointMake(c.confirmX, -30));
        EXPECT_EQ(alert->cancelMenu()->isVisible(), c.twoButtons);
    }
    alert->close();
    EXPECT_FALSE(alert->running());
    EXPECT_EQ(alert->parent(), nullptr);
}

TEST_F(AlertTest, CallBacksGoOnlyToTheCommanderOfTheCurrentShow) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    Ref<AlertProbe> probe = ztMake<AlertProbe>();

    // Confirm with the call-back: the commander reads the tag before the alert goes.
    alert->show(false, std::string("a"), scene_, true);
    alert->setParentCommander(probe.get());
    alert->setCallTag("first");
    alert->close();
    // Cancel with the call-back.
    alert->show(true, std::string("b"), scene_, true);
    alert->setParentCommander(probe.get());
    alert->setCallTag("second");
    alert->cancel(nullptr);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"close:first", "cancel:second"}));

    // A new show forgets the commander, tag and data of the last one.
    alert->show(false, std::string("c"), scene_, true);
    EXPECT_EQ(alert->parentCommander(), nullptr);
    EXPECT_EQ(alert->callTag(), "");
    EXPECT_EQ(alert->confirmData(), nullptr);
    alert->close();
    // Without the flag nobody is called back, whatever commander was set.
    alert->show(false, std::string("d"), scene_, false);
    alert->setParentCommander(probe.get());
    alert->close();
    EXPECT_EQ(probe->calls.size(), 2u);
    // A show over a running alert takes it down without a call-back.
    alert->show(false, std::string("e"), scene_, true);
    alert->setParentCommander(probe.get());
    alert->show(false, std::string("f"), scene_, false);
    EXPECT_EQ(probe->calls.size(), 2u);
    alert->close();
}

TEST_F(AlertTest, AGoneCommanderIsNeverCalledAndTheLayerStandsInForNone) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    Ref<CommanderLayer> layer = ztMake<CommanderLayer>();
    scene_->addChild(layer.get());
    {
        Ref<AlertProbe> gone = ztMake<AlertProbe>();
        alert->show(false, std::nullopt, layer.get(), true);
        alert->setParentCommander(gone.get());
    }
    EXPECT_EQ(alert->parentCommander(), nullptr);
    alert->close();  // the commander is gone: the layer is called instead
    EXPECT_EQ(layer->closes, 1);

    // Neither commander nor layer: it just closes.
    alert->show(false, std::nullopt, nullptr, true);
    alert->close();
    EXPECT_FALSE(alert->running());
}

// A commander whose confirm shows the next alert at once (a chain of questions).
class ChainingCommander : public ZTObject, public ZTAlertCommander {
    ZT_CLASS(ChainingCommander)

public:
    void zTAClose(ZTAlert* alert) override { alert->show(false, std::string("next"), target, false); }
    void zTACancel(ZTAlert* alert) override { alert->show(false, std::string("after cancel"), target, false); }
    ZTNode* target = nullptr;

protected:
    ~ChainingCommander() override = default;
};

TEST_F(AlertTest, AnAlertShownFromItsOwnCallBackStaysUp) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    Ref<ChainingCommander> chain = ztMake<ChainingCommander>();
    chain->target = scene_;
    const struct {
        bool cancel;
        const char* next;
    } cases[] = {{false, "next"}, {true, "after cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        alert->show(true, std::string("first"), scene_, true);
        alert->setParentCommander(chain.get());
        if (c.cancel) {
            alert->cancel(nullptr);
        } else {
            alert->close();
        }
        EXPECT_TRUE(alert->running());
        EXPECT_EQ(alert->parent(), scene_);
        EXPECT_EQ(alert->message(), c.next);
        alert->close();
        EXPECT_FALSE(alert->running());
    }
}

// A full-screen menu under the overlays: counts its activations.
ZTMenu* screenMenu(int& activations, float height) {
    ZTMenuItem* item = ZTMenuItem::itemWithBlock([&activations](ZTMenuItem*) { ++activations; });
    item->setContentSize(CGSizeMake(320, height));
    item->setPosition(CGPointMake(160, height / 2));
    ZTMenu* menu = ZTMenu::menuWithItems({item});
    menu->setPosition(CGPointZero);
    return menu;
}

TEST_F(AlertTest, AnAlertOverAWaitOverlayOverAMenuTakesTheTouchInThatOrder) {
    int activations = 0;
    scene_->addChild(screenMenu(activations, winHeight_));
    stepFrames(1);
    const CGPoint corner = CGPointMake(20, 20);
    tap(corner);
    EXPECT_EQ(activations, 1);

    ui_.showLoading(scene_, true);
    stepFrames(1);
    tap(corner);
    EXPECT_EQ(activations, 1) << "the wait overlay swallows";

    Ref<AlertProbe> probe = ztMake<AlertProbe>();
    ui_.showAlert(std::string("x"), scene_, probe.get());
    stepFrames(1);
    tap(corner);
    EXPECT_TRUE(ZTAlert::sharedZTAlert()->running()) << "a tap beside the buttons only is swallowed";
    EXPECT_EQ(activations, 1);
    tap(buttonPoint(ZTAlert::sharedZTAlert()->confirmMenu()));
    EXPECT_FALSE(ZTAlert::sharedZTAlert()->running());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"close:"}));
    EXPECT_EQ(activations, 1);

    // The alert closed the wait overlay: 0.6 s later the menu works again.
    stepSeconds(0.7);
    EXPECT_FALSE(Loading::sharedLoading()->running());
    tap(corner);
    EXPECT_EQ(activations, 2);
}

TEST_F(AlertTest, DuringTheTutorialATapAnywhereConfirms) {
    KWUC::sharedKWUC()->setNeedTeach(1);
    Ref<AlertProbe> probe = ztMake<AlertProbe>();
    ui_.showAlert(std::string("teach"), scene_, probe.get(), AlertOptions{false, false, "lesson"});
    stepFrames(1);
    tap(CGPointMake(300, 10));
    EXPECT_FALSE(ZTAlert::sharedZTAlert()->running());
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"close:lesson"}));
}

TEST_F(AlertTest, AnExpiredLoginShowsTheAlertAndItsConfirmGoesBackToLogin) {
    CryptMan::sharedCryptMan()->decryptWithDict(R"({"r":0,"c":"SYS0001","m":"x"})", scene_);
    stepFrames(1);
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), CryptMan::kExpiredLoginText);
    EXPECT_EQ(loginScenes_, 0);
    tap(buttonPoint(alert->confirmMenu()));
    EXPECT_EQ(loginScenes_, 1);
}

TEST_F(AlertTest, OverlaysLeftOnAScreenThatWentAwayBlockNothingAndShowAgainElsewhere) {
    int activations = 0;
    scene_->addChild(screenMenu(activations, winHeight_));
    // A screen that is kept while it is off the stage (a cached panel).
    Ref<ZTLayer> screen = ztMake<ZTLayer>();
    scene_->addChild(screen.get(), 5);
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    Loading* loading = Loading::sharedLoading();
    alert->show(false, std::string("up"), screen.get(), false);
    loading->show(screen.get(), true);
    stepFrames(1);

    screen->removeFromParentAndCleanup(true);
    EXPECT_FALSE(alert->running());
    EXPECT_FALSE(loading->running());
    // The screen comes back: what it still carries shows nothing and takes no touch.
    scene_->addChild(screen.get(), 5);
    stepFrames(1);
    const CGPoint corner = CGPointMake(20, 20);
    tap(corner);
    EXPECT_EQ(activations, 1);
    tap(buttonPoint(alert->confirmMenu()));
    EXPECT_EQ(activations, 2);

    // Both show again on another layer.
    EXPECT_NO_THROW(alert->show(false, std::string("again"), scene_, false));
    EXPECT_NO_THROW(loading->show(scene_, true));
    EXPECT_EQ(alert->parent(), scene_);
    EXPECT_EQ(loading->parent(), scene_);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(loading->isVisible());
    stepFrames(1);
    tap(corner);
    EXPECT_EQ(activations, 2) << "the alert swallows again";
    EXPECT_TRUE(alert->running());
}

// A screen that leaves at once with its alert up (a scene change) hands the
// alert over to the next scene: it is up there as it was shown, with its
// message, buttons, commander and tag, swallows the touches of the new
// screen and its confirm button calls the commander and takes it down.
// Without the hand-over it goes down with the old scene.
TEST_F(AlertTest, AnAlertCarriedOverASceneChangeStaysUpAndItsButtonWorks) {
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    Ref<AlertProbe> probe = ztMake<AlertProbe>();
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "carried" : "left behind");
        probe->calls.clear();
        ZTLayer* battle = ZTLayer::node();
        director_->runningScene()->addChild(battle);
        ui_.showAlert(std::string("服务器维护中"), battle, probe.get(), {.callTag = "refused"});
        stepFrames(1);

        int activations = 0;
        ZTScene* next = ZTScene::node();
        ZTLayer* root = ZTLayer::node();
        next->addChild(root);
        root->addChild(screenMenu(activations, winHeight_));
        if (carried) {
            EXPECT_TRUE(ui_.carryAlert(root));
        }
        director_->replaceScene(next);
        stepFrames(2);
        ASSERT_EQ(director_->runningScene(), next);

        const CGPoint corner = CGPointMake(20, 20);
        if (!carried) {
            EXPECT_FALSE(alert->running());
            EXPECT_FALSE(ui_.carryAlert(root)) << "no alert is up";
            tap(corner);
            EXPECT_EQ(activations, 1);
            continue;
        }
        EXPECT_TRUE(alert->running());
        EXPECT_EQ(alert->parent(), root);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->message(), "服务器维护中");
        EXPECT_EQ(alert->callTag(), "refused");
        EXPECT_FALSE(alert->cancelMenu()->isVisible());
        EXPECT_TRUE(ui_.carryAlert(root)) << "already there: stays";
        EXPECT_EQ(alert->parent(), root);
        tap(corner);
        EXPECT_EQ(activations, 0) << "the carried alert swallows the new screen's touches";
        tap(buttonPoint(alert->confirmMenu()));
        EXPECT_EQ(probe->calls, (std::vector<std::string>{"close:refused"}));
        EXPECT_FALSE(alert->running());
        EXPECT_EQ(alert->parent(), nullptr);
        tap(corner);
        EXPECT_EQ(activations, 1) << "down, it leaves the screen to the player";
        EXPECT_FALSE(ui_.carryAlert(root)) << "no alert is up";
    }
}

// ---- The wait overlay ----

class LoadingTest : public OverlayTest {};

TEST_F(LoadingTest, TheMinimumTimeOnScreen) {
    struct Case {
        double replyAfter;  // seconds between show and close
        double stillUpFor;  // then the overlay stays this long
    };
    const Case cases[] = {{0.5, 0.6}, {1.9, 0.6}, {2.05, 0}, {3.0, 0}};
    Loading* loading = Loading::sharedLoading();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replyAfter);
        ui_.showLoading(scene_, true);
        EXPECT_EQ(loading->parent(), scene_);
        EXPECT_EQ(loading->zOrder(), 800);
        stepSeconds(c.replyAfter);
        ui_.closeLoading(scene_);
        if (c.stillUpFor > 0) {
            stepSeconds(c.stillUpFor - 0.05);
            EXPECT_TRUE(loading->running());
            stepSeconds(0.1);
        }
        EXPECT_FALSE(loading->running());
        EXPECT_EQ(loading->parent(), nullptr);
    }
}

TEST_F(LoadingTest, HiddenOrWithoutFigureItStillSwallowsUntilClosed) {
    int activations = 0;
    scene_->addChild(screenMenu(activations, winHeight_));
    Loading* loading = Loading::sharedLoading();

    ui_.showLoading(scene_, false);  // no figure
    stepFrames(1);
    EXPECT_FALSE(loading->loadingSprite()->isVisible());
    tap(CGPointMake(10, 10));
    EXPECT_EQ(activations, 0);

    ui_.showLoading(scene_, true);
    loading->hide();
    ui_.closeLoading(scene_);  // within 2 s: 0.6 s more, invisible
    EXPECT_FALSE(loading->isVisible());
    tap(CGPointMake(10, 10));
    EXPECT_EQ(activations, 0);
    stepSeconds(0.6);
    tap(CGPointMake(10, 10));
    EXPECT_EQ(activations, 1);
}

TEST_F(LoadingTest, AShowBeforeThePendingCloseKeepsItUpAndTheCampPicksTheFigure) {
    Loading* loading = Loading::sharedLoading();
    ui_.showLoading(scene_, true);
    ui_.closeLoading(scene_);
    stepSeconds(0.3);
    KWUC::sharedKWUC()->setUserCamp(2);
    ui_.showLoading(scene_, true);  // the next request
    stepSeconds(1.0);
    EXPECT_TRUE(loading->running());
    EXPECT_EQ(loading->parent(), scene_);
    EXPECT_EQ(loading->loadingSprite()->position(), centre());
}

TEST_F(LoadingTest, AToastEndsAnOverlayThatOnlyWaitsOutItsMinimumTimeAndHidesOneStillWaiting) {
    int activations = 0;
    scene_->addChild(screenMenu(activations, winHeight_));
    Loading* loading = Loading::sharedLoading();
    Ref<CloudTip> tip = CloudTip::load(scene_, nullptr);

    // The request is still out: the toast hides the overlay, which still swallows.
    ui_.showLoading(scene_, true);
    stepFrames(1);
    tip->show("获得 100 银币");
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(loading->running());
    tap(CGPointMake(10, 10));
    EXPECT_EQ(activations, 0);

    // Its reply came: the overlay only waits out its minimum time, and the toast ends it.
    ui_.closeLoading(scene_);
    EXPECT_TRUE(loading->running());
    tip->show("获得 200 银币");
    EXPECT_FALSE(loading->running());
    EXPECT_EQ(loading->parent(), nullptr);
    tap(CGPointMake(10, 10));
    EXPECT_EQ(activations, 1) << "the tap right after the toast";

    // The next request's overlay is a new one: no close of the last is pending.
    ui_.showLoading(scene_, true);
    tip->show("获得 300 银币");
    EXPECT_TRUE(loading->running());
}

// ---- The toast, on both screen profiles ----

class ToastTest : public OverlayTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(ToastTest, PopsDriftsUpFadesAndGoesAfterThreeSeconds) {
    const float rise = GetParam() == "iphone5" ? 143 : 98;
    Ref<CloudTip> tip = CloudTip::load(scene_, nullptr);
    tip->show("获得 100 银币");
    EXPECT_EQ(tip->parent(), scene_);
    EXPECT_EQ(tip->zOrder(), 850);
    EXPECT_EQ(tip->text(), "获得 100 银币");
    // A reply's empty "msg" says something all the same.
    for (const std::string nothing : {"", "  "}) {
        Ref<CloudTip> blank = CloudTip::load(scene_, nullptr);
        blank->show(nothing);
        EXPECT_EQ(blank->text(), "系统繁忙, 请稍候重试");
        blank->close();
    }
    float peak = 0;
    for (int frame = 0; frame < 15; ++frame) {
        stepFrames(1);
        peak = std::max(peak, tip->scale());
    }
    EXPECT_NEAR(peak, 1.3f, 0.01f) << "the pop";
    EXPECT_FLOAT_EQ(tip->scale(), 1.0f);
    EXPECT_EQ(tip->position(), centre());
    stepSeconds(1.0);  // 1.25 s: the move is over
    EXPECT_EQ(tip->position(), CGPointMake(160, centre().y + rise));
    EXPECT_EQ(tip->opacity(), 255);
    stepSeconds(1.4);  // 2.65 s: fading
    EXPECT_TRUE(tip->running());
    EXPECT_LT(tip->opacity(), 255);
    EXPECT_GT(tip->opacity(), 0);
    stepSeconds(0.4);  // 3.05 s
    EXPECT_FALSE(tip->running());
    EXPECT_EQ(tip->parent(), nullptr);
}

TEST_P(ToastTest, HidesTheWaitOverlayAndBlocksNothing) {
    int activations = 0;
    scene_->addChild(screenMenu(activations, winHeight_));
    ui_.showLoading(scene_, true);
    ui_.showToast("tip", scene_);
    EXPECT_FALSE(Loading::sharedLoading()->isVisible());
    EXPECT_TRUE(Loading::sharedLoading()->running()) << "hidden, not closed";
    stepSeconds(2.1);
    ui_.closeLoading(scene_);
    tap(centre());
    EXPECT_EQ(activations, 1) << "the toast over the menu claims without swallowing";
}

// Pixels read back: the alert's border and the toast's cloud where they should be.
TEST_P(ToastTest, AlertAndToastOnScreen) {
    const float scale = 2;  // pixels per point
    auto pixel = [&](CGPoint gl) {
        std::uint8_t p[4] = {};
        drawNow();
        EXPECT_TRUE(readPixelRGBA(int(gl.x * scale), int(gl.y * scale), p));
        return std::vector<int>{p[0], p[1], p[2]};
    };
    ui_.showAlert(std::nullopt, scene_, nullptr, AlertOptions{true, false, ""});
    stepFrames(1);
    const CGPoint c = centre();
    EXPECT_EQ(pixel(CGPointMake(c.x + 125, c.y + 80)), (std::vector<int>{236, 214, 170})) << "border, top right";
    EXPECT_EQ(pixel(CGPointMake(c.x - 125, c.y - 80)), (std::vector<int>{236, 214, 170})) << "border, bottom left";
    EXPECT_EQ(pixel(CGPointMake(c.x - 150, c.y)), (std::vector<int>{0, 0, 0})) << "beside the alert";
    const std::vector<int> confirm = pixel(CGPointMake(c.x + 50 + 30, c.y - 30 - 12));
    const std::vector<int> cancel = pixel(CGPointMake(c.x - 50 + 30, c.y - 30 - 12));
    EXPECT_EQ(confirm, (std::vector<int>{70, 150, 70}));
    EXPECT_EQ(cancel, (std::vector<int>{170, 70, 60}));
    drawNow();
    saveTestShot("alert-" + GetParam(), 640, int(winHeight_ * scale));
    ZTAlert::sharedZTAlert()->close();

    ui_.showToast("tip", scene_);
    stepSeconds(1.3);  // settled at its top place
    const float top = c.y + (GetParam() == "iphone5" ? 143 : 98);
    EXPECT_EQ(pixel(CGPointMake(c.x + 80, top + 25)), (std::vector<int>{240, 240, 250})) << "cloud, top right";
    EXPECT_EQ(pixel(CGPointMake(c.x - 80, top - 25)), (std::vector<int>{240, 240, 250})) << "cloud, bottom left";
    EXPECT_EQ(pixel(CGPointMake(c.x, c.y - 60)), (std::vector<int>{0, 0, 0})) << "below it";
    drawNow();
    saveTestShot("toast-" + GetParam(), 640, int(winHeight_ * scale));
}

INSTANTIATE_TEST_SUITE_P(Profiles, ToastTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
