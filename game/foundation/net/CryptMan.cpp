/*
 * Seals call parameters into the envelope and opens replies, driving the wait overlay and the
 * alerts on the way. Both directions use one cached cipher, which follows the key string in
 * Settings. A reader first stores its layer, which alertError then takes as its target. Ending a
 * login sets a mark that the alert's confirmation reads later, to decide whether the login scene
 * is shown.
 */
#include "game/foundation/net/CryptMan.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTNode.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/support/ZTArray.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"

ZTNode* CryptMan::runningSceneFirstChild() { return sceneFirstChild(ZTDirector::sharedDirector()->runningScene()); }

ZTNode* CryptMan::sceneFirstChild(ZTScene* scene) {
    if (!scene) return nullptr;
    const ZTArray* children = scene->children();
    if (!children || children->count() == 0) return nullptr;
    return dynamic_cast<ZTNode*>(children->objectAtIndex(0));
}

CryptMan* CryptMan::sharedCryptMan() {
    static CryptMan* shared = ztMake<CryptMan>().detach();  // lives as long as the process
    return shared;
}

const EnvelopeCipher& CryptMan::cipher() {
    const std::string& key = Settings::shared().desKey;
    // The first use finds no cipher; after that it is rebuilt only when the key string differs
    // from the one it was made with.
    if (!cipher_ || key != cipherKey_) {
        cipher_.emplace(key);
        cipherKey_ = key;
    }
    return *cipher_;
}

std::string CryptMan::seal(const nlohmann::json& params) { return cipher().seal(ztPrettyJSON(params)); }

std::string CryptMan::encryptWithDict(const nlohmann::json& params, ZTNode* layer) {
    // The overlay is still up when this returns. Whoever sends the envelope has to see that it is
    // closed, also when nothing goes out.
    FoundationUI::shared().showLoading(layer, true);
    return seal(params);
}

std::string CryptMan::encryptWithDictNoAni(const nlohmann::json& params, ZTNode* layer) {
    FoundationUI::shared().showLoading(layer, false);
    return seal(params);
}

std::string CryptMan::encryptWithDictNoLoading(const nlohmann::json& params) { return seal(params); }

nlohmann::json CryptMan::openPayload(const nlohmann::json& reply) {
    const nlohmann::json& d = ztJsonMember(reply, "d");
    // The type is tested first because get_ref throws on a value that is not a string.
    if (!d.is_string()) return nullptr;
    const std::optional<std::string> plain = cipher().open(d.get_ref<const std::string&>());
    if (!plain) return nullptr;
    nlohmann::json payload = ztParseJSON(*plain);
    // An object, or an array (the zone list is one); a lone value is no payload.
    if (!payload.is_object() && !payload.is_array()) return nullptr;
    return payload;
}

nlohmann::json CryptMan::decryptWithDict(const std::string& body, ZTNode* layer) {
    layer_ = layer;
    FoundationUI::shared().closeLoading(layer);
    // A mark left by an earlier ended login would make the confirmation of an ordinary alert lead
    // to the login scene.
    lostLogin_ = false;

    const nlohmann::json reply = ztParseJSON(body);
    // The lenient reading accepts 1 and "1" alike. A body that is not JSON parses to null, reads
    // as 0 here, has no "c" and ends in the alert without a message.
    if (ztJsonInt(ztJsonMember(reply, "r")) == 1) {
        nlohmann::json payload = openPayload(reply);
        if (payload.is_object()) {
            // The order of the parts matters, and numbers and texts join alike: u "5", t 17 and s
            // "2" add "5172" after the salt. An array payload does not get this far and ends the
            // login.
            const std::string signedText = Settings::shared().userKey + ztJsonString(ztJsonMember(payload, "u")) +
                                           ztJsonString(ztJsonMember(payload, "t")) +
                                           ztJsonString(ztJsonMember(payload, "s"));
            const nlohmann::json& k = ztJsonMember(payload, "k");
            if (k.is_string() && k.get_ref<const std::string&>() == stringWithMD5(signedText)) return payload;
        }
        endLogin();
        return nullptr;
    }
    if (ztJsonText(ztJsonMember(reply, "c")) == "SYS0001") {
        endLogin();
        return nullptr;
    }
    alertError(ztJsonText(ztJsonMember(reply, "m")));
    return nullptr;
}

nlohmann::json CryptMan::decryptWithDictNotCheck(const std::string& body, ZTNode* layer) {
    layer_ = layer;
    const nlohmann::json reply = ztParseJSON(body);
    if (ztJsonInt(ztJsonMember(reply, "r")) != 1) {
        alertError(ztJsonText(ztJsonMember(reply, "m")));
        return nullptr;
    }
    // Unlike the verifying reader, a successful read here leaves any wait overlay as it is.
    return openPayload(reply);
}

void CryptMan::endLogin() {
    // Set before the alert goes up, since zTAClose consults it on confirmation.
    lostLogin_ = true;
    KWUC* state = KWUC::sharedKWUC();
    state->setOffline();
    state->flushCache();
    alertError(std::string(kExpiredLoginText));
}

void CryptMan::alertError(const std::optional<std::string>& message) {
    // layer_ is weak, so a layer destroyed since the last read falls back to the running scene.
    ZTNode* target = layer_ ? layer_.get() : runningSceneFirstChild();
    FoundationUI& ui = FoundationUI::shared();
    ui.closeLoading(target);
    ui.showAlert(message, target, this);
}

void CryptMan::zTAClose(ZTAlert*) {
    if (lostLogin_) FoundationUI::shared().showLoginScene();
}

// The leading :: picks the free function; without it the method would call itself without end. The
// four JSON wrappers below need it for the same reason.
std::string CryptMan::stringWithMD5(std::string_view text) const { return ::stringWithMD5(text); }

std::string CryptMan::encodeDictWithJSON(const nlohmann::json& dict) const { return ::encodeDictWithJSON(dict); }

std::string CryptMan::encodeArrayWithJSON(const nlohmann::json& array) const {
    return ::encodeArrayWithJSON(array);
}

nlohmann::json CryptMan::decodeDictWithJSON(std::string_view base64) const { return ::decodeDictWithJSON(base64); }

nlohmann::json CryptMan::decodeArrayWithJSON(std::string_view base64) const {
    return ::decodeArrayWithJSON(base64);
}

std::string CryptMan::encrypt(std::string_view text) { return cipher().seal(text); }

std::optional<std::string> CryptMan::decrypt(std::string_view base64) { return cipher().open(base64); }
