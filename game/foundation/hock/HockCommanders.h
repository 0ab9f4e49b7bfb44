#pragma once
// The call-backs of the channel adapter (HockMan) to the screen that hosts it
// and to the shop's recharge screen. A screen implements those it wants; the
// adapter calls one only when its commander implements it.

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "platform/kit/ChannelKit.h"

class HockMan;

// The kit is set up (1.0 s after the adapter is on stage).
class HockInitFinished {
public:
    virtual ~HockInitFinished() = default;
    virtual void hockInitFinished(HockMan* hock) = 0;
};

// The kit's member record arrived and is stored in KWUC (hockNick, hockUID, hockSID).
class HockLoginFinished {
public:
    virtual ~HockLoginFinished() = default;
    virtual void hockLoginFinished(const platform::ChannelMember& member) = 0;
};

// The kit's login failed; the text says so ("登录失败，请稍后重试").
class HockLoginFail {
public:
    virtual ~HockLoginFail() = default;
    virtual void hockLoginFail(const std::string& text) = 0;
};

// The kit has nobody signed in any more ("帐号已从平台退出").
class HockLeavePlatform {
public:
    virtual ~HockLeavePlatform() = default;
    virtual void hockLeavePlatform(const std::string& text) = 0;
};

// The game-server login succeeded (the reply's payload); the adapter replaces
// the scene right after.
class HockLoginToServerFinished {
public:
    virtual ~HockLoginToServerFinished() = default;
    virtual void hockLoginToServerFinished(const nlohmann::json& payload) = 0;
};

// The shop's recharge screen: a payment may have ended (ask the game server),
// or was given up (tell it).
class HockCheckPay {
public:
    virtual ~HockCheckPay() = default;
    virtual void checkPay() = 0;
};

class HockCancelPay {
public:
    virtual ~HockCancelPay() = default;
    virtual void cancelPay() = 0;
};
