#pragma once
// CryptMan: the request envelope and the reply check that every game call
// shares.
//
// A call's parameters (a JSON object of strings and numbers: the login keys
// "u", "t", "s", "k" and the action's keys) travel as one form field "d":
// pretty-printed UTF-8 JSON, enciphered (EnvelopeCipher.h: AES-256-CBC under
// the SHA-256 of the key string), in base64. A reply is a JSON object
// {"r": 1 on success, "m": message, "c": error code, "d": the enciphered
// payload}; the payload carries the login keys and "k", the lowercase hex MD5
// of salt + u + t + s, which the verifying reader compares exactly.
//
// The readers answer the payload (a JSON object), or null when CryptMan has
// dealt with the reply itself (an alert is up, or the login has ended); the
// caller then does nothing more. No reply, however malformed, makes them throw.
//
// CryptMan shows its alert, wait overlay and the way back to the login scene
// through FoundationUI, ends a login through KWUC, and reads the key string
// and salt from Settings. Main thread only.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/foundation/crypto/EnvelopeCipher.h"
#include "game/foundation/ui/FoundationUI.h"

class ZTScene;

class CryptMan : public ZTObject, public ZTAlertCommander {
    ZT_CLASS(CryptMan)

public:
    // The alert text of an ended login.
    static constexpr const char* kExpiredLoginText = "操作已过期,请重新登录";

    // The one instance, made on first use and never destroyed.
    static CryptMan* sharedCryptMan();
    bool init() { return true; }

    // The envelope of the parameters, after showing the wait overlay on the
    // layer (with its animation, without it, or not at all).
    std::string encryptWithDict(const nlohmann::json& params, ZTNode* layer);
    std::string encryptWithDictNoAni(const nlohmann::json& params, ZTNode* layer);
    std::string encryptWithDictNoLoading(const nlohmann::json& params);

    // The verifying reader: closes the overlay on the layer, then answers the
    // payload of a reply with "r" 1 whose signature matches. "r" not 1 shows
    // "m" in the alert; "c" "SYS0001", a payload that does not decode,
    // decipher or parse to an object, or a wrong or missing "k" end the login
    // (user/offline, KWUC flushCache, the alert kExpiredLoginText, and the
    // login scene once the alert is confirmed).
    nlohmann::json decryptWithDict(const std::string& body, ZTNode* layer);
    // The plain reader (start-up calls, game-server login, news poll, the two
    // login-closing calls): "r" not 1 shows "m" in the alert; otherwise the
    // payload, or null without any alert when it cannot be read. The layer may
    // be null: the alert then goes on the running scene's first child.
    nlohmann::json decryptWithDictNotCheck(const std::string& body, ZTNode* layer);

    // The shared alert with the message (none: the alert's default text) on
    // the remembered layer, or on the running scene's first child without one,
    // after closing the wait overlay there; CryptMan is its commander.
    void alertError(const std::optional<std::string>& message);
    // Where an alert without a layer goes: the running scene's first child, or null.
    static ZTNode* runningSceneFirstChild();
    // The same on a scene (one that is about to run): its first child, or null.
    static ZTNode* sceneFirstChild(ZTScene* scene);
    // Confirmation of an alert: back to the login scene when the login ended.
    void zTAClose(ZTAlert* alert) override;

    // 32 lowercase hex digits of the MD5 of the text's UTF-8 bytes.
    std::string stringWithMD5(std::string_view text) const;
    // JSON packed into base64 (JsonPack.h).
    std::string encodeDictWithJSON(const nlohmann::json& dict) const;
    std::string encodeArrayWithJSON(const nlohmann::json& array) const;
    nlohmann::json decodeDictWithJSON(std::string_view base64) const;
    nlohmann::json decodeArrayWithJSON(std::string_view base64) const;
    // base64 of the enciphered UTF-8 text, and back (nothing when it does not
    // decipher); the envelope's cipher and key.
    std::string encrypt(std::string_view text);
    std::optional<std::string> decrypt(std::string_view base64);

    // Set by the expired-login path, cleared at the start of every verifying read.
    bool isLostLogin() const { return lostLogin_; }
    // For tests: forgets the mark, as a new start of the client has none.
    void forgetLostLogin() { lostLogin_ = false; }
    // The layer of the reply being read. Held weakly: a screen that left the
    // stage is not kept alive by the last reply it read, so its own calls
    // that are still in flight find it gone.
    ZTNode* layer() const { return layer_.get(); }

private:
    // The cipher under the current key string of Settings.
    const EnvelopeCipher& cipher();
    std::string seal(const nlohmann::json& params);
    // The payload object inside a reply's "d", or null.
    nlohmann::json openPayload(const nlohmann::json& reply);
    void endLogin();

    ZTWeak<ZTNode> layer_;
    bool lostLogin_ = false;
    std::optional<EnvelopeCipher> cipher_;
    std::string cipherKey_;
};
