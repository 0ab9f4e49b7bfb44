/*
 * Delivers kit notices to listeners and turns HTTP replies into those notices. A login or
 * registration goes out through sendAccount(), comes back in requestFinished() or requestFailed(),
 * and ends in endAccount(), which stores the member and tells the listeners. A payment goes from
 * pay() to a scheduled outcome or to the payment host, and both paths meet in finishPayment().
 * Listeners run inside post() and can call back into the kit before it returns, which is why the
 * member, the requests and the pending payment are updated before a notice goes out.
 */
#include "platform/kit/StandInChannelKit.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/log/Log.h"

namespace platform {

using log::platformLog;

// ---- Listeners

void ChannelKit::addListener(ChannelKitListener* listener) {
    // Keeping each pointer once means one call per notice and a single removeListener() to undo
    // it; null is ignored, so post() can call through every entry.
    if (listener && !hasListener(listener)) listeners_.push_back(listener);
}

void ChannelKit::removeListener(ChannelKitListener* listener) { std::erase(listeners_, listener); }

bool ChannelKit::hasListener(const ChannelKitListener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void ChannelKit::post(const ChannelKitNotice& notice) {
    // A copy: a listener may add or remove listeners; one removed meanwhile is skipped.
    const std::vector<ChannelKitListener*> all = listeners_;
    // The copy keeps the loop valid when listeners_ changes under it. With A and B listening, if A
    // removes B, hasListener() only compares B's address and B is not called, so it may already be
    // destroyed. A listener added by A is not in the copy and first hears the next notice.
    for (ChannelKitListener* listener : all) {
        if (hasListener(listener)) listener->channelKitNotice(notice);
    }
}

// ---- The account host's reply

std::optional<ChannelMember> parseAccountReply(const std::string& body, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ChannelMember> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Nothing that nests: a reply deeper than a few levels is not one.
    const nlohmann::json reply = nlohmann::json::parse(
        body, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 4; }, false);
    // Parsing was told not to throw, so malformed text arrives as a discarded value and is refused
    // here before any lookup.
    if (reply.is_discarded() || !reply.is_object()) return fail("the account reply is not a JSON object");
    // A value that is missing, not a string or too long gives the same empty answer; 256 bytes
    // pass, 257 do not.
    auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = reply.find(key);
        if (it == reply.end() || !it->is_string()) return std::nullopt;
        const std::string& value = it->get_ref<const std::string&>();
        if (value.size() > kMaxAccountValue) return std::nullopt;
        return value;
    };
    const auto ok = reply.find("ok");
    if (ok == reply.end() || !ok->is_boolean()) return fail("the account reply has no \"ok\"");
    if (!ok->get<bool>()) return fail(text("error").value_or("the account host refused the login"));
    ChannelMember member;
    const auto nick = text("nick"), uid = text("uid"), token = text("token");
    // An empty nick is accepted; an empty uid or token is not.
    if (!nick || !uid || !token || uid->empty() || token->empty()) {
        return fail("the account reply lacks its nick, uid or token");
    }
    member.userName = *nick;
    member.memberId = *uid;
    member.token = *token;
    return member;
}

// ---- The kit

StandInChannelKit::StandInChannelKit(HttpClient& client, std::string accountBaseURL)
    : client_(client), accountBaseURL_(std::move(accountBaseURL)) {}

// Both requests hold this object as their delegate, so neither may go on after it is gone.
StandInChannelKit::~StandInChannelKit() {
    if (request_) request_->cancel();
    if (payRequest_) payRequest_->cancel();
}

void StandInChannelKit::configure(const ChannelKitSettings& settings) {
    settings_ = settings;
    configured_ = true;
    platformLog.debug("kit: configured (application {})", settings.appId);
}

void StandInChannelKit::show(Screen screen) {
    shown_.push_back(screen);
    // The screen is listed before the hook runs, so the hook finds it last in shownScreens().
    // Without a hook the screen is only recorded.
    if (screenHook_) screenHook_(screen);
}

void StandInChannelKit::postSimple(ChannelKitEvent event) {
    ChannelKitNotice notice;
    notice.event = event;
    post(notice);
}

void StandInChannelKit::showLogin() { show(Screen::Login); }

void StandInChannelKit::showAccountCentre() { show(Screen::AccountCentre); }

void StandInChannelKit::logout() {
    // Cleared first, so a listener asking isLogined() during the LogoutResult notice gets false.
    member_.reset();
    platformLog.debug("kit: logged out");
    postSimple(ChannelKitEvent::LogoutResult);
}

// Answers from memory without a request, so the notice reaches the listeners before this call
// returns.
void StandInChannelKit::requestMemberRecord() {
    if (!member_) {
        ChannelKitNotice notice;
        notice.event = ChannelKitEvent::Error;
        notice.message = "nobody is signed in";
        post(notice);
        return;
    }
    ChannelKitNotice notice;
    notice.event = ChannelKitEvent::MemberRecord;
    notice.member = *member_;
    post(notice);
}

void StandInChannelKit::submitLogin(const std::string& name, const std::string& password) {
    sendAccount("kit/login", name, password, false);
}

void StandInChannelKit::submitRegistration(const std::string& name, const std::string& password) {
    sendAccount("kit/register", name, password, true);
}

void StandInChannelKit::sendAccount(const char* path, const std::string& name, const std::string& password,
                                    bool registering) {
    // One account request at a time: a newer submission replaces the one on its way.
    if (request_) request_->cancel();
    request_ = HttpRequest::post(accountBaseURL_ + "/" + path);
    request_->setPostValue(name, "name");
    request_->setPostValue(password, "password");
    request_->setDelegate(this);
    request_->setMaxBodySize(64 * 1024);
    registering_ = registering;
    platformLog.debug("kit: {} sent", path);
    client_.start(request_);
}

void StandInChannelKit::requestFinished(HttpRequest& request) {
    if (payRequest_.get() == &request) {
        paymentHostAnswered(request, true);
        return;
    }
    if (request_.get() != &request) return;
    // Cleared before the notices, so isBusy() is already false for listeners and a login started
    // by one of them is not wiped out here.
    request_.reset();
    std::string error;
    std::optional<ChannelMember> member =
        request.responseStatusCode() == 200 ? parseAccountReply(request.responseString(), &error) : std::nullopt;
    if (request.responseStatusCode() != 200) error = "the account host answered " + std::to_string(request.responseStatusCode());
    platformLog.debug("kit: {} status {}{}", registering_ ? "kit/register" : "kit/login", request.responseStatusCode(),
                      member ? ", signed in" : "");
    // registering_ is passed by value: a listener may submit again during the Error notice and
    // change the field, while endAccount() must still name the request that ended.
    endAccount(registering_, std::move(member), error);
}

void StandInChannelKit::requestFailed(HttpRequest& request) {
    if (payRequest_.get() == &request) {
        paymentHostAnswered(request, false);
        return;
    }
    if (request_.get() != &request) return;
    request_.reset();
    platformLog.debug("kit: {} failed ({})", registering_ ? "kit/register" : "kit/login", request.error());
    endAccount(registering_, std::nullopt, request.error());
}

void StandInChannelKit::endAccount(bool registering, std::optional<ChannelMember> member, const std::string& error) {
    // On failure this stores nothing, which also signs out an earlier member. Two notices then
    // follow, Error with the reason and after it the login or registration result.
    member_ = std::move(member);
    if (!member_) {
        ChannelKitNotice notice;
        notice.event = ChannelKitEvent::Error;
        notice.message = error;
        post(notice);
    }
    postSimple(registering ? ChannelKitEvent::RegistrationResult : ChannelKitEvent::LoginResult);
}

void StandInChannelKit::giveUpLogin() { postSimple(ChannelKitEvent::LoginGivenUp); }

void StandInChannelKit::closeAccountCentre() { postSimple(ChannelKitEvent::AccountCentreClosed); }

void StandInChannelKit::requestHide() { postSimple(ChannelKitEvent::HideRequest); }

// ---- Payments

void StandInChannelKit::pay(double price, const std::string& productName, const std::string& orderId) {
    pending_ = Payment{price, productName, orderId};
    payments_.push_back(*pending_);
    platformLog.debug("kit: payment started");
    if (!scheduled_.empty()) {
        // Copied before the pop, which destroys the queue's element. The payment then ends inside
        // pay(), with no screen and no request.
        const PaymentOutcome outcome = scheduled_.front();
        scheduled_.pop_front();
        finishPayment(outcome);
        return;
    }
    show(Screen::Payment);
    askPaymentHost(*pending_);
}

void StandInChannelKit::askPaymentHost(const Payment& payment) {
    if (payRequest_) payRequest_->cancel();
    payRequest_ = HttpRequest::post(accountBaseURL_ + "/kit/pay");
    payRequest_->setPostValue(payment.orderId, "order");
    payRequest_->setPostValue(std::to_string(static_cast<long long>(payment.price)), "price");
    payRequest_->setPostValue(payment.productName, "name");
    payRequest_->setPostValue(member_ ? member_->memberId : std::string(), "uid");
    payRequest_->setDelegate(this);
    payRequest_->setMaxBodySize(64 * 1024);
    client_.start(payRequest_);
}

void StandInChannelKit::paymentHostAnswered(HttpRequest& request, bool delivered) {
    std::string orderId;
    // The order id is read from the request's own form because pending_ may by now be empty or
    // hold a later payment.
    for (const auto& [key, value] : request.postValues()) {
        if (key == "order") orderId = value;
    }
    payRequest_.reset();
    // Ended meanwhile (finishPayment, the return URL), or another payment since.
    if (!pending_ || pending_->orderId != orderId) return;
    // Failed with -1 is the starting point, so the branches below change only what differs; a
    // plain "failed" keeps it with no message.
    PaymentOutcome outcome{PaymentOutcome::Kind::Failed, -1, {}};
    if (!delivered) {
        outcome.message = request.error();
    } else if (request.responseStatusCode() != 200) {
        outcome.message = "the payment host answered " + std::to_string(request.responseStatusCode());
    } else {
        const nlohmann::json reply = nlohmann::json::parse(
            request.responseString(),
            [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 4; }, false);
        const auto text = [&reply](const char* key) {
            const auto it = reply.is_object() ? reply.find(key) : reply.end();
            return it != reply.end() && it->is_string() && it->get_ref<const std::string&>().size() <= kMaxAccountValue
                       ? it->get<std::string>()
                       : std::string();
        };
        const auto okAt = reply.is_object() ? reply.find("ok") : reply.end();
        // Only a JSON true counts: a missing "ok", 1 or the text "true" ends as failed.
        const bool ok = okAt != reply.end() && okAt->is_boolean() && okAt->get<bool>();
        const std::string said = text("outcome");
        if (!ok) {
            outcome.message = text("error");
        } else if (said == "paid") {
            outcome = {PaymentOutcome::Kind::Paid, 0, {}};
        } else if (said == "cancelled") {
            outcome = {PaymentOutcome::Kind::GivenUp, 0, {}};
        } else if (said != "failed") {
            outcome.message = "the payment host's outcome is unknown";
        }
    }
    platformLog.debug("kit: payment ended by the payment host");
    finishPayment(outcome);
}

void StandInChannelKit::schedulePaymentOutcome(PaymentOutcome outcome) { scheduled_.push_back(std::move(outcome)); }

void StandInChannelKit::finishPayment(const PaymentOutcome& outcome) {
    if (!pending_) return;
    const Payment payment = *pending_;
    // Emptied before the notice, so a listener can start the next payment from it, and a second
    // finishPayment() for this one does nothing.
    pending_.reset();
    if (outcome.kind == PaymentOutcome::Kind::GivenUp) {
        postSimple(ChannelKitEvent::PaymentGivenUp);
        return;
    }
    ChannelKitNotice notice;
    notice.event = ChannelKitEvent::PaymentResult;
    notice.payment.orderNumber = payment.orderId;
    // 0 is kept for paid: Paid with 5 gives 0, Failed with 0 gives -1, Failed with 7 gives 7.
    notice.payment.code = outcome.kind == PaymentOutcome::Kind::Paid ? 0 : (outcome.code ? outcome.code : -1);
    notice.payment.message = outcome.message;
    post(notice);
}

void StandInChannelKit::handleOpenURL(const std::string& url) {
    // The payment application comes back through the application's own scheme.
    const std::string prefix = settings_.urlScheme + ":";
    // With the scheme "game" the prefix is "game:", so "gamer:x" is ignored. An empty scheme would
    // leave ":" as the prefix, hence its own test.
    if (settings_.urlScheme.empty() || url.compare(0, prefix.size(), prefix) != 0) return;
    finishPayment(PaymentOutcome{});
}

}  // namespace platform
