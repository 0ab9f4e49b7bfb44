// The reply check: whatever body a game server answers (any text where an
// envelope {"r","m","c","d"} is expected, payloads of any shape, nesting of
// any depth), both readers answer a payload object or null and never crash or
// throw, and what they answer can be copied and printed.
//
// The first byte picks the way in: 0 the verifying reader, 1 the plain reader,
// 2 the rest is the payload text, sealed under the key into a reply with "r" 1,
// so that mutations reach the payload's parse behind the cipher.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/crypto/EnvelopeCipher.h"
#include "game/foundation/json/JsonPack.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/FoundationUI.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

constexpr const char* kKey = "fuzzing key";
constexpr const char* kSalt = "fuzzsalt";

// Settings with the key and salt, and a recorder in place of the alerts. No
// login keys are set, so an ended login sends nothing.
RecordingFoundationUI& setUp() {
    static RecordingFoundationUI* ui = [] {
        Settings settings;
        settings.desKey = kKey;
        settings.userKey = kSalt;
        Settings::setShared(settings);
        auto* recorder = new RecordingFoundationUI;
        FoundationUI::setShared(recorder);
        return recorder;
    }();
    return *ui;
}

std::string signedPayloadText(nlohmann::json payload) {
    payload["u"] = "1001";
    payload["t"] = "1700000000";
    payload["s"] = "s1";
    payload["k"] = stringWithMD5(std::string(kSalt) + "10011700000000s1");
    return ztPrettyJSON(payload);
}

FuzzSeed seed(std::uint8_t way, const std::string& text) {
    FuzzSeed bytes{way};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

}  // namespace

// Replies of the shapes the game receives.
std::vector<FuzzSeed> fuzzSeeds() {
    const EnvelopeCipher cipher(kKey);
    const std::string payload =
        signedPayloadText({{"f_ret", "1"}, {"list", {{{"f_id", 1}, {"f_drop", {{{"f_id", "2"}, {"f_type", 4}}}}}}}});
    const std::string reply = nlohmann::json{{"r", 1}, {"m", ""}, {"c", ""}, {"d", cipher.seal(payload)}}.dump();
    return {
        seed(0, reply),
        seed(1, reply),
        seed(0, R"({"r":0,"m":"银两不足","c":"E100"})"),
        seed(0, R"({"r":0,"m":"登录已过期","c":"SYS0001"})"),
        seed(2, payload),
        seed(2, signedPayloadText({{"f_version", "1.0.0"}, {"f_team", {"12", "34"}}})),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    RecordingFoundationUI& ui = setUp();
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    CryptMan* crypt = CryptMan::sharedCryptMan();
    nlohmann::json payload;
    switch (data[0] % 3) {
        case 0:
            payload = crypt->decryptWithDict(rest, nullptr);
            break;
        case 1:
            payload = crypt->decryptWithDictNotCheck(rest, nullptr);
            break;
        default: {
            const std::string reply = nlohmann::json{{"r", 1}, {"d", EnvelopeCipher(kKey).seal(rest)}}.dump();
            payload = crypt->decryptWithDict(reply, nullptr);
            break;
        }
    }
    if (!payload.is_null() && !payload.is_object()) __builtin_trap();
    // What a screen does next with a payload: copies and prints it.
    const nlohmann::json copy = payload;
    if (copy != payload) __builtin_trap();
    (void)ztPrettyJSON(copy);
    ui.confirmLastAlert();
    ui.clear();
    ZTPoolManager::current().drainAll();
    return 0;
}
