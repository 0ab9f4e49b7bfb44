#pragma once
// Our own stand-in for the channel operator's kit. It keeps the signed-in
// member in memory and gets members from the account host of the stand-in
// server:
//
//   POST <account>/kit/login     form fields "name", "password"
//   POST <account>/kit/register  the same
//   reply {"ok": true, "nick": ..., "uid": ..., "token": ...}
//      or {"ok": false, "error": ...}
//
// The kit's screens (a small login panel drawn by the game's engine) are not
// here: when the kit would show one it calls the screen hook, and the panel
// answers with submitLogin(), giveUpLogin() and so on. Tests call the same.
// Payments end as a test scripts them (schedulePaymentOutcome); otherwise the
// kit shows its payment screen and asks the account host to take the payment:
//
//   POST <account>/kit/pay      form fields "order", "price", "name", "uid"
//   reply {"ok": true, "outcome": "paid" | "failed" | "cancelled"}
//      or {"ok": false, "error": ...}  (ends as failed, as a transport failure does)
//
// so that the stand-in server, which also answers the game's payment checks,
// knows which orders were paid. finishPayment() or a return URL of the
// application's scheme end a pending payment before the host has answered.
//
// The HTTP client must outlive the kit; the kit's requests end with it.
// Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/kit/ChannelKit.h"

namespace platform {

// The member of an account-host reply, or nothing with *error saying why (the
// host's own reason, or what is wrong with the reply). Every value is text of
// at most kMaxAccountValue bytes.
inline constexpr std::size_t kMaxAccountValue = 256;
std::optional<ChannelMember> parseAccountReply(const std::string& body, std::string* error = nullptr);

class StandInChannelKit : public ChannelKit, private HttpRequestDelegate {
public:
    // accountBaseURL: "http://account.example.test" (no trailing "/").
    StandInChannelKit(HttpClient& client, std::string accountBaseURL);
    ~StandInChannelKit() override;
    StandInChannelKit(const StandInChannelKit&) = delete;
    StandInChannelKit& operator=(const StandInChannelKit&) = delete;

    // ---- ChannelKit
    void configure(const ChannelKitSettings& settings) override;
    bool isConfigured() const override { return configured_; }
    bool isLogined() const override { return member_.has_value(); }
    void showLogin() override;
    void logout() override;
    void showAccountCentre() override;
    void requestMemberRecord() override;
    void pay(double price, const std::string& productName, const std::string& orderId) override;
    void handleOpenURL(const std::string& url) override;

    // ---- The kit's screens
    enum class Screen { Login, AccountCentre, Payment };
    // Called when the kit shows one of its screens (the drawn panel later).
    void setScreenHook(std::function<void(Screen)> hook) { screenHook_ = std::move(hook); }
    // The screens shown so far, in order.
    const std::vector<Screen>& shownScreens() const { return shown_; }

    // What the login panel sends: a login or a registration on the account
    // host, ending in a LoginResult or RegistrationResult notice (and an Error
    // notice with the reason when it failed).
    void submitLogin(const std::string& name, const std::string& password);
    void submitRegistration(const std::string& name, const std::string& password);
    void giveUpLogin();
    void closeAccountCentre();
    void requestHide();
    // Whether a login or registration is on its way.
    bool isBusy() const { return static_cast<bool>(request_); }

    // ---- Payments
    struct PaymentOutcome {
        enum class Kind { Paid, Failed, GivenUp };
        Kind kind = Kind::Paid;
        int code = 0;
        std::string message;
    };
    // The next pay() ends so, at once (outcomes are used in order).
    void schedulePaymentOutcome(PaymentOutcome outcome);
    // Ends the pending payment so (nothing when none is pending).
    void finishPayment(const PaymentOutcome& outcome);
    struct Payment {
        double price = 0;
        std::string productName;
        std::string orderId;
    };
    const std::optional<Payment>& pendingPayment() const { return pending_; }
    const std::vector<Payment>& payments() const { return payments_; }

private:
    void requestFinished(HttpRequest& request) override;
    void requestFailed(HttpRequest& request) override;
    void askPaymentHost(const Payment& payment);
    void paymentHostAnswered(HttpRequest& request, bool delivered);
    void sendAccount(const char* path, const std::string& name, const std::string& password, bool registering);
    void endAccount(bool registering, std::optional<ChannelMember> member, const std::string& error);
    void show(Screen screen);
    void postSimple(ChannelKitEvent event);

    HttpClient& client_;
    std::string accountBaseURL_;
    bool configured_ = false;
    ChannelKitSettings settings_;
    std::optional<ChannelMember> member_;
    std::shared_ptr<HttpRequest> request_;
    bool registering_ = false;
    std::function<void(Screen)> screenHook_;
    std::vector<Screen> shown_;
    std::deque<PaymentOutcome> scheduled_;
    std::optional<Payment> pending_;
    std::shared_ptr<HttpRequest> payRequest_;
    std::vector<Payment> payments_;
};

}  // namespace platform
