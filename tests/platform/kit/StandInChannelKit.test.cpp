// The stand-in channel kit: members from the stand-in server's account host,
// the notices a listener hears, and payments a test scripts.

#include "platform/kit/StandInChannelKit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/http/MainPump.h"
#include "tests/support/DevServer.h"

namespace {

using platform::ChannelKitEvent;
using ::testing::ElementsAre;

// Hears the kit's notices as short texts.
struct Ear final : platform::ChannelKitListener {
    void channelKitNotice(const platform::ChannelKitNotice& n) override {
        switch (n.event) {
            case ChannelKitEvent::Error: heard.push_back("error: " + n.message); break;
            case ChannelKitEvent::LoginResult: heard.push_back("login"); break;
            case ChannelKitEvent::RegistrationResult: heard.push_back("registration"); break;
            case ChannelKitEvent::LoginGivenUp: heard.push_back("login given up"); break;
            // The text carries only the name; the full record is kept for checks on the id and the
            // token.
            case ChannelKitEvent::MemberRecord: heard.push_back("member " + n.member.userName); member = n.member; break;
            case ChannelKitEvent::LogoutResult: heard.push_back("logout"); break;
            case ChannelKitEvent::PaymentResult:
                heard.push_back("paid " + n.payment.orderNumber + " " + std::to_string(n.payment.code));
                break;
            case ChannelKitEvent::PaymentGivenUp: heard.push_back("payment given up"); break;
            case ChannelKitEvent::AccountCentreClosed: heard.push_back("centre closed"); break;
            case ChannelKitEvent::HideRequest: heard.push_back("hide"); break;
        }
        // Runs after the notice is noted down, so a test can change the kit's listeners in the
        // middle of a delivery.
        if (onNotice) onNotice();
    }
    std::vector<std::string> heard;
    platform::ChannelMember member;
    std::function<void()> onNotice;
};

// Sets up a server, a client and a kit for each test. Members are built in the order declared and
// destroyed in reverse, and the order is needed: the client takes its poster from the pump, and
// the kit takes the client and the server's settings.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning());
        client_.setHostMap({{"*", server_.address()}});
        kit_.addListener(&ear_);
    }
    // The ear is declared last and so destroyed before the kit, which must not be left holding a
    // pointer to it.
    void TearDown() override { kit_.removeListener(&ear_); }

    // Returns true once the kit is no longer busy, whether or not the login succeeded, so callers
    // check isLogined() themselves. The pump has to run meanwhile for the reply to arrive.
    bool loginAs(const std::string& name, const std::string& password) {
        kit_.submitLogin(name, password);
        return pump_.until([&] { return !kit_.isBusy(); });
    }

    DevServer server_;
    MainPump pump_;
    platform::HttpClient client_{pump_.poster()};
    platform::StandInChannelKit kit_{client_, "http://" + server_.settings().value("accountHost", std::string())};
    Ear ear_;
};

}  // namespace

TEST_F(KitTest, ALoginOnTheAccountHostGivesTheMemberRecord) {
    EXPECT_FALSE(kit_.isLogined());
    kit_.showLogin();
    EXPECT_THAT(kit_.shownScreens(), ElementsAre(platform::StandInChannelKit::Screen::Login));

    ASSERT_TRUE(loginAs("仙人", "secret"));
    EXPECT_TRUE(kit_.isLogined());
    kit_.requestMemberRecord();
    // The login notice carries no member; the record comes only after it is asked for.
    EXPECT_THAT(ear_.heard, ElementsAre("login", "member 仙人"));
    EXPECT_FALSE(ear_.member.memberId.empty());
    EXPECT_EQ(ear_.member.token.size(), 32u);

    // The same name is the same member again, with a new token.
    const platform::ChannelMember first = ear_.member;
    ASSERT_TRUE(loginAs("仙人", "secret"));
    kit_.requestMemberRecord();
    // Compared with a copy of the first record, because the second notice overwrites ear_.member.
    EXPECT_EQ(ear_.member.memberId, first.memberId);
    EXPECT_NE(ear_.member.token, first.token);

    // The password never reaches the server's log.
    EXPECT_EQ(server_.log().dump().find("secret"), std::string::npos);

    kit_.logout();
    EXPECT_FALSE(kit_.isLogined());
    EXPECT_EQ(ear_.heard.back(), "logout");
}

TEST_F(KitTest, ARefusedOrBrokenLoginLeavesNobodySignedIn) {
    // True only because the kit is idle again: the empty name is refused, as the next check shows.
    ASSERT_TRUE(loginAs("", "secret"));
    EXPECT_FALSE(kit_.isLogined());
    // Makes the server answer the login with an error, whose message should reach the listener
    // unchanged.
    ASSERT_TRUE(server_.control({{"path", "kit/login"}, {"mode", "error"}, {"m", "账号不存在"}}));
    ASSERT_TRUE(loginAs("someone", "pw"));
    EXPECT_FALSE(kit_.isLogined());
    // A failed login gives an error notice and then a login result as well. A listener therefore
    // cannot read "login" as success and has to ask isLogined().
    EXPECT_THAT(ear_.heard, ElementsAre("error: a name of 1 to 64 bytes and a password of 1 to 128 bytes", "login",
                                        "error: 账号不存在", "login"));

    // A member record asked for while nobody is signed in is an error notice.
    ear_.heard.clear();
    kit_.requestMemberRecord();
    EXPECT_THAT(ear_.heard, ElementsAre("error: nobody is signed in"));

    // The reply is outside input: each of these is refused with a reason.
    for (const char* body : {"", "[]", R"({"ok": "yes"})", R"({"ok": true, "nick": "a", "uid": "", "token": "t"})",
                             R"({"ok": true, "nick": "a", "uid": 5, "token": "t"})",
                             R"({"ok": true, "nick": [[[[[["deep"]]]]]], "uid": "1", "token": "t"})"}) {
        std::string error;
        // The bodies cover empty text, a wrong top-level type, a non-boolean ok, an empty or
        // numeric uid, and nesting where a string belongs.
        EXPECT_FALSE(platform::parseAccountReply(body, &error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    const std::string tooLong(platform::kMaxAccountValue + 1, 'x');
    // Valid but for a token one byte over the limit, so length is the only reason left to refuse
    // it.
    EXPECT_FALSE(platform::parseAccountReply(R"({"ok": true, "nick": "a", "uid": "1", "token": ")" + tooLong + "\"}"));
}

TEST_F(KitTest, PaymentsEndAsTheTestScriptsThem) {
    platform::ChannelKitSettings settings;
    settings.urlScheme = "qr-com.vorlane.kwomb-qr";
    kit_.configure(settings);

    // Outcomes are used up in the order scheduled, one for each payment: order1 is paid, order2 is
    // given up, and order3 finds none left and stays pending.
    kit_.schedulePaymentOutcome({platform::StandInChannelKit::PaymentOutcome::Kind::Paid, 0, "ok"});
    kit_.schedulePaymentOutcome({platform::StandInChannelKit::PaymentOutcome::Kind::GivenUp, 0, ""});
    kit_.pay(6, "60元宝", "order1");
    kit_.pay(30, "300元宝", "order2");
    // Without a scripted outcome the payment waits for the payment application to come back.
    kit_.pay(98, "980元宝", "order3");
    ASSERT_TRUE(kit_.pendingPayment());
    kit_.handleOpenURL("https://elsewhere.example/x");
    EXPECT_TRUE(kit_.pendingPayment()) << "another scheme is not the payment's return";
    // The scheme matches the one configured above, so this return completes order3 with code 0.
    kit_.handleOpenURL("qr-com.vorlane.kwomb-qr://pay?result=ok");
    EXPECT_FALSE(kit_.pendingPayment());
    EXPECT_THAT(ear_.heard, ElementsAre("paid order1 0", "payment given up", "paid order3 0"));
    // The payment that was given up is recorded too, so the list shows what was asked for, not
    // what was paid.
    ASSERT_EQ(kit_.payments().size(), 3u);
    EXPECT_EQ(kit_.payments()[1].productName, "300元宝");
}

TEST_F(KitTest, AListenerRemovedDuringANoticeHearsNoMore) {
    Ear second;
    kit_.addListener(&second);
    // SetUp added ear_ first, so its hook removes the second listener before that one's turn in
    // the same notice. The hook runs on all three notices, so removing a listener that is already
    // gone must do no harm.
    ear_.onNotice = [&] { kit_.removeListener(&second); };
    kit_.giveUpLogin();
    kit_.closeAccountCentre();
    kit_.requestHide();
    EXPECT_THAT(ear_.heard, ElementsAre("login given up", "centre closed", "hide"));
    EXPECT_TRUE(second.heard.empty()) << "removed by the first listener before its turn";
    EXPECT_FALSE(kit_.hasListener(&second));
}
