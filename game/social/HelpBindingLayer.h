#pragma once
// HelpBindingLayer: the account-binding page. A device account that the game
// made by itself is bound to an e-mail address and a password of the
// player's choice with one call, "user/binding" on the account server (the
// host of the Settings), enciphered as every game request (the login keys,
// "email", "password", "os" "0"), with the wait overlay on this page. An
// accepted reply writes the address into the device's account row (UserMan
// userReg) and, when that worked, into KWUC userEmail, which makes the
// account bound (KWUC isBinding); the page then turns read-only: fields
// disabled, confirm button hidden, a mask over the panel and the text
// "此帐号已绑定成功！". A page opened for a bound account starts so.
//
// The password lives only in its field and the request's envelope: it is
// never logged, never written to the account row nor to KWUC.
//
// An empty field: the toast "请先输入帐号和密码" and no request. A failed
// request: the network alert on this page, the texts kept. A reply CryptMan
// refuses (its message shown) changes nothing. Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>

#include "engine/core/nodes/ZTLayer.h"

class ZTMenu;
class ZTTextInput;

class HelpBindingLayer : public ZTLayer {
    ZT_CLASS(HelpBindingLayer)

public:
    static constexpr const char* kPath = "user/binding";
    static constexpr const char* kEmptyText = "请先输入帐号和密码";
    static constexpr const char* kBoundText = "此帐号已绑定成功！";
    static constexpr std::uint32_t kEmailMaxLength = 100;
    static constexpr std::uint32_t kPasswordMaxLength = 16;

    static HelpBindingLayer* layer();
    bool init() override;

    // The bound state, when KWUC isBinding says the account is bound.
    void soulbound();
    // The confirm button.
    void bindingAccount(ZTObject* sender);
    void requestFinished(const nlohmann::json& payload);
    void returnLayer(ZTObject* sender);

    ZTTextInput* emailInput() const { return emailInput_; }
    ZTTextInput* passwordInput() const { return passwordInput_; }
    ZTMenu* bindingMenu() const { return bindingMenu_; }
    bool bound() const { return bound_; }

protected:
    ~HelpBindingLayer() override = default;

private:
    ZTTextInput* emailInput_ = nullptr;     // a child
    ZTTextInput* passwordInput_ = nullptr;  // a child
    ZTMenu* bindingMenu_ = nullptr;         // a child
    bool bound_ = false;
};
