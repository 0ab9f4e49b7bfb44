// The account-binding page against the stand-in account server: the page of
// a bound account, an empty field, a binding sent (email, password, os "0",
// the login keys, to the account host) and its reply writing the address
// into the account row and KWUC and turning the page bound, with the password
// stored nowhere; refusals, dropped connections and a local write that fails
// leaving the page unbound; screenshots on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/Overlays.h"
#include "game/social/HelpBindingLayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

constexpr const char* kHelpBindingEmail = "bound@kwomb.test";
// Differs from the "local-pass" that SetUp registers, so a check on the account row or KWUC can
// tell which of the two passwords was kept.
constexpr const char* kHelpBindingPassword = "s3cret-pass";

class HelpBindingTest : public ScreenTest {
protected:
    HelpBindingTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("CommonBar_Sheet.plist");
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Common_Sheet.plist");
        // A device account the game registered by itself.
        const std::string placeholder = Settings::shared().placeholderEmail;
        // KWUC holds the placeholder address before autoReg makes the row. With that address
        // isBinding() must be false, and the last assertion here stops the case if the starting
        // point is already bound.
        KWUC::sharedKWUC()->setUserEmail(placeholder);
        KWUC::sharedKWUC()->setUserPassword("local-pass");
        ASSERT_TRUE(UserMan::sharedUserMan()->autoReg("member-1", "local-pass"));
        ASSERT_FALSE(KWUC::sharedKWUC()->isBinding());
    }
    void TearDown() override {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        // KWUC is shared between cases, so the address and password are emptied here. A bound
        // address left behind would change what the next page shows.
        KWUC::sharedKWUC()->setUserEmail("");
        KWUC::sharedKWUC()->setUserPassword("");
        ScreenTest::TearDown();
    }
    // Replaces the page that is up, so a case may call it again after changing KWUC. The new page
    // takes its bound or unbound look from KWUC as it stands at this call, so set the address
    // first.
    HelpBindingLayer* open() {
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = HelpBindingLayer::layer();
        root_->addChild(screen_.get());
        stepFrames(2);
        return screen_.get();
    }
    void fill(const std::string& email, const std::string& password) {
        screen_->emailInput()->setText(email);
        screen_->passwordInput()->setText(password);
    }
    // Compares the address itself with the placeholder as well as asking isBinding(), so a
    // half-done binding that had already replaced the address would show up here.
    void expectUnbound() {
        EXPECT_FALSE(screen_->bound());
        EXPECT_TRUE(screen_->bindingMenu()->isVisible());
        EXPECT_EQ(nodeWithText(HelpBindingLayer::kBoundText), nullptr);
        EXPECT_EQ(KWUC::sharedKWUC()->userEmail(), Settings::shared().placeholderEmail);
        EXPECT_FALSE(KWUC::sharedKWUC()->isBinding());
    }
    // Looks at the page alone. The case that sends a binding checks KWUC and the account row
    // itself, because the already bound case sets KWUC by hand and leaves the row on the
    // placeholder.
    void expectBound() {
        EXPECT_TRUE(screen_->bound());
        EXPECT_FALSE(screen_->bindingMenu()->isVisible());
        EXPECT_NE(nodeShowing("PPBindingWindowMask"), nullptr);
        EXPECT_NE(nodeWithText(HelpBindingLayer::kBoundText), nullptr);
    }

    Ref<HelpBindingLayer> screen_;
};

}  // namespace

TEST_F(HelpBindingTest, ABindingSendsTheAddressAndPasswordAndTurnsThePageBound) {
    open();
    expectUnbound();
    EXPECT_TRUE(screen_->passwordInput()->password()) << "shown as bullets";
    fill(kHelpBindingEmail, kHelpBindingPassword);
    ASSERT_TRUE(tapOn("ConfirmButtonOff"));
    ASSERT_TRUE(settle());
    stepFrames(1);

    const std::vector<nlohmann::json> sent = requestsOf(HelpBindingLayer::kPath);
    // Fatal, because sent[0] is read next and would be out of range if no request had arrived.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("host", ""), Settings::shared().accountHost) << "the account server";
    const nlohmann::json& params = sent[0]["params"];
    EXPECT_EQ(params.value("email", ""), kHelpBindingEmail);
    EXPECT_EQ(params.value("password", ""), kHelpBindingPassword) << "inside the envelope";
    // value() gives the default for a missing key but throws when the stored value is a number, so
    // these lines also check that os, u and s travel as text.
    EXPECT_EQ(params.value("os", ""), "0");
    EXPECT_EQ(params.value("u", ""), "1001");
    EXPECT_EQ(params.value("s", ""), "s1");

    expectBound();
    EXPECT_EQ(KWUC::sharedKWUC()->userEmail(), kHelpBindingEmail);
    EXPECT_TRUE(KWUC::sharedKWUC()->isBinding());
    const nlohmann::json row = UserMan::sharedUserMan()->myDBGetRowBySQL("SELECT f_email, f_password FROM t_user");
    EXPECT_EQ(row.value("f_email", ""), kHelpBindingEmail);
    // The row still has the password given to autoReg in SetUp. The next check asks the same of
    // KWUC, so the typed password must have replaced neither copy.
    EXPECT_EQ(row.value("f_password", ""), "local-pass") << "the player's password is stored nowhere";
    EXPECT_NE(KWUC::sharedKWUC()->userPassword(), kHelpBindingPassword);
    expectAlert(nullptr);
}

TEST_F(HelpBindingTest, ABoundAccountSeesTheConfirmationAndSendsNothing) {
    // Only KWUC gets the bound address here; the account row keeps the placeholder. The page
    // turning bound therefore shows that it goes by KWUC and needs no reply.
    KWUC::sharedKWUC()->setUserEmail(kHelpBindingEmail);
    open();
    expectBound();
    // Settles first, so that a request sent by mistake on opening would have reached the server
    // before the log is read.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(HelpBindingLayer::kPath).empty());
}

TEST_F(HelpBindingTest, AnEmptyFieldToastsAndSendsNothing) {
    open();
    // Each pair leaves a different field empty, so a check of just one field would let one of the
    // rounds through to the server.
    for (const auto& [email, password] : {std::pair<const char*, const char*>{"", kHelpBindingPassword},
                                          std::pair<const char*, const char*>{kHelpBindingEmail, ""}}) {
        fill(email, password);
        screen_->bindingAccount(nullptr);
        CloudTip* tip = find<CloudTip>();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text(), HelpBindingLayer::kEmptyText);
        // Closed so that the second round finds its own tip; a leftover from the first would
        // satisfy the lookup even if no new toast came.
        tip->close();
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(HelpBindingLayer::kPath).empty());
    expectUnbound();
}

TEST_F(HelpBindingTest, RefusalsDroppedConnectionsAndAFailedLocalWriteLeaveThePageUnbound) {
    struct Case {
        const char* what;
        nlohmann::json rule;  // null: the server answers; the local write fails
        const char* alert;
    };
    // The first two cases end at the reply. The third gets an ordinary reply and fails while
    // storing the address, with no alert. It stands last, since the loop removes the account
    // database and does not put it back.
    const Case cases[] = {
        {"refused", {{"mode", "error"}, {"m", "该帐号已被绑定"}, {"c", "USER0003"}}, "该帐号已被绑定"},
        {"dropped", {{"mode", "drop"}}, "网络错误，请稍后重试"},
        {"local write fails", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        // Drops what the previous case recorded, so expectAlert judges this case's overlays alone.
        recorder_.clear();
        if (c.rule.is_null()) {
            // Closed before the file is removed, because on Unix-like systems a deleted file stays
            // usable through a handle that is still open and the write could then succeed.
            UserMan::sharedUserMan()->closeMyDB(true);
            std::filesystem::remove(UserMan::sharedUserMan()->files().userDb);
        } else {
            nlohmann::json rule = c.rule;
            rule["path"] = HelpBindingLayer::kPath;
            ASSERT_TRUE(server().control(rule));
        }
        fill(kHelpBindingEmail, kHelpBindingPassword);
        screen_->bindingAccount(nullptr);
        ASSERT_TRUE(settle());
        stepFrames(1);
        expectUnbound();
        expectAlert(c.alert);
        EXPECT_EQ(screen_->emailInput()->realString(), kHelpBindingEmail) << "the texts stay";
        EXPECT_EQ(screen_->passwordInput()->realString(), kHelpBindingPassword);
    }
}

// The plain cases above belong to the base fixture and are not repeated for each phone; just the
// TEST_P case below runs once per profile.
class HelpBindingShotTest : public HelpBindingTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(HelpBindingShotTest, ThePageAsAPlayerSeesItBeforeAndAfter) {
    open();
    expectFrameDrawn(nodeShowing("ConfirmButtonOff"), {70, 150, 70});
    saveShot("help-binding");
    // The bound picture needs no request: the address is changed and the page opened anew.
    KWUC::sharedKWUC()->setUserEmail(kHelpBindingEmail);
    open();
    saveShot("help-binding-bound");
}

INSTANTIATE_TEST_SUITE_P(Profiles, HelpBindingShotTest, ::testing::Values("iphone4", "iphone5"));
