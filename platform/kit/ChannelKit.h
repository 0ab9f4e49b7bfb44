#pragma once
// The channel operator's account and payment kit, as the game sees it: a
// closed component with its own login, account-centre and payment screens
// over the game. The game configures it once, asks whether somebody is signed
// in, opens its screens, asks for the member record, starts payments, and
// hears back through notices (the kit's ten notifications).
//
// The phone's kit posts its notifications to whoever observes them; here a
// listener is added while it wants them (the channel adapter while it is on
// stage) and removed when it stops. Notices are delivered on the main thread,
// to the listeners present when each notice is delivered; a listener added or
// removed during a delivery takes effect at once. Listeners are not owned:
// each removes itself before it goes.
//
// Main thread only.

#include <string>
#include <vector>

namespace platform {

// The ten notifications of the kit.
enum class ChannelKitEvent {
    Error,                // something went wrong in the kit (message)
    LoginResult,          // a login ended (isLogined() tells how)
    RegistrationResult,   // a registration ended (isLogined() tells how)
    LoginGivenUp,         // the login screen was closed without signing in
    MemberRecord,         // the member record asked for (member)
    LogoutResult,         // the kit logged out
    PaymentResult,        // a payment ended (payment)
    PaymentGivenUp,       // the payment screen was closed without paying
    AccountCentreClosed,  // the account centre was closed
    HideRequest,          // the kit asks the game to hide its own screens
};

// The signed-in member: the account name, the member id and the login token
// that the game server checks. The token is a secret: never log it.
struct ChannelMember {
    std::string userName;
    std::string memberId;
    std::string token;
};

struct ChannelPayment {
    std::string orderNumber;  // the game's order id the payment was started with
    int code = 0;             // 0: paid
    std::string message;
};

struct ChannelKitNotice {
    ChannelKitEvent event = ChannelKitEvent::Error;
    ChannelMember member;    // MemberRecord
    ChannelPayment payment;  // PaymentResult
    std::string message;     // Error
};

class ChannelKitListener {
public:
    virtual void channelKitNotice(const ChannelKitNotice& notice) = 0;

protected:
    ~ChannelKitListener() = default;
};

// The kit's build settings, passed once.
struct ChannelKitSettings {
    std::string appId;
    std::string appKey;  // a secret of the kit: never logged
    std::string merchantId;
    std::string serverId;
    std::string urlScheme;  // the application's return URL scheme
    bool backgroundTapsClose = false;  // whether a tap beside the kit's screens closes them
};

class ChannelKit {
public:
    virtual ~ChannelKit() = default;

    virtual void configure(const ChannelKitSettings& settings) = 0;
    virtual bool isConfigured() const = 0;
    // Whether a member is signed in (answered at once).
    virtual bool isLogined() const = 0;
    virtual void showLogin() = 0;
    virtual void logout() = 0;
    virtual void showAccountCentre() = 0;
    // The member record comes later as a MemberRecord notice.
    virtual void requestMemberRecord() = 0;
    // Starts a payment; its end comes as a PaymentResult or PaymentGivenUp notice.
    virtual void pay(double price, const std::string& productName, const std::string& orderId) = 0;
    // A URL the application was opened with (the payment application returning).
    virtual void handleOpenURL(const std::string& url) = 0;

    void addListener(ChannelKitListener* listener);
    void removeListener(ChannelKitListener* listener);
    bool hasListener(const ChannelKitListener* listener) const;

protected:
    // Delivers the notice to every listener (see the top of this file).
    void post(const ChannelKitNotice& notice);

private:
    std::vector<ChannelKitListener*> listeners_;
};

}  // namespace platform
