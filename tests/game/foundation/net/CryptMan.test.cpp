/*
 * Checks how CryptMan seals parameters into envelopes, turns reply bodies into payloads, and
 * treats the player's login when a reply cannot be accepted. The replies are built by hand and
 * given straight to its two readers. The verifying reader demands a signed payload and marks the
 * login as lost without one; the plain reader opens the payload unchecked and leaves that mark
 * alone. Both report through a recording UI, and the tests read its overlays, alerts and scene
 * changes back. CryptMan and KWUC are shared objects, so the mark and the login state carry over
 * from one call to the next and each table row has to set up what it depends on.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/nodes/ZTScene.h"
#include "game/foundation/net/CryptMan.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace {

using nlohmann::json;
using Kind = RecordingFoundationUI::Kind;

const std::string kBusy = FoundationUI::kAlertDefaultText;
const std::string kExpired = CryptMan::kExpiredLoginText;

class CryptManTest : public FoundationTest {
protected:
    CryptMan* crypt() { return CryptMan::sharedCryptMan(); }
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const auto& r : ui_.recordsOf(Kind::Alert)) out.push_back(r.text);
        return out;
    }
    // Makes the text that goes under "d" in a reply. The key has to be the one CryptMan itself
    // works with under this fixture, or its readers could not open the result.
    std::string sealed(const json& payload) { return EnvelopeCipher("TEST-KEY").seal(ztPrettyJSON(payload)); }
};

TEST_F(CryptManTest, EnvelopeOpensToTheParametersAndShowsTheOverlayAsAsked) {
    ZTLayer* layer = ZTLayer::node();
    const json params = {{"u", "1"}, {"t", "2"}, {"s", "s1"}, {"k", "abc"}, {"page", 3}};
    const std::string withAni = crypt()->encryptWithDict(params, layer);
    const std::string noAni = crypt()->encryptWithDictNoAni(params, layer);
    const std::string none = crypt()->encryptWithDictNoLoading(params);
    // The three calls differ only in the overlay they show. Comparing the texts directly also
    // requires that sealing the same parameters twice gives the same envelope.
    EXPECT_EQ(withAni, none);
    EXPECT_EQ(noAni, none);
    // The parsed values are compared, not the text, so the layout of the sealed JSON does not
    // matter.
    EXPECT_EQ(ztParseJSON(*EnvelopeCipher("TEST-KEY").open(none)), params);
    EXPECT_EQ(crypt()->decrypt(crypt()->encrypt("明文 text")), std::optional<std::string>("明文 text"));

    const auto shown = ui_.recordsOf(Kind::ShowLoading);
    // Three calls leave two records, since the variant without loading adds none. Records keep the
    // order of the calls: the first is encryptWithDict, the second encryptWithDictNoAni.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].layer, layer);
    EXPECT_TRUE(shown[0].animated);
    EXPECT_FALSE(shown[1].animated);
}

TEST_F(CryptManTest, VerifyingReaderOutcomes) {
    // The base for the rows below: the variants copy it and spoil only "k", so a refusal can be
    // put down to the signature.
    const json good = signedPayload({{"f_ret", "1"}, {"list", json::array()}});
    json upper = good;
    // The digest is taken over the salt, then "1001", "1700000000" and "s1", joined without
    // separators.
    upper["k"] = stringWithMD5("TESTSALT10011700000000s1");
    // get_ref hands out a reference to the stored string, so the loop changes the payload in
    // place. The digest stays the same apart from its letter case, which is enough for the reader
    // to refuse it.
    for (char& c : upper["k"].get_ref<std::string&>()) c = static_cast<char>(std::toupper(c));
    json noK = good;
    noK.erase("k");
    // "k" is computed while "t" is still text. Putting the number in afterwards passes only if the
    // reader turns it back into the same ten digits.
    json numeric = signedPayload({});
    numeric["t"] = 1700000000;  // a number signs in its decimal form
    json unsalted = good;
    unsalted["k"] = stringWithMD5("10011700000000s1");
    // A list nested 10,000 deep (20 KB) in a signed payload, and beside "d" in
    // the reply itself: built as text, since a value that deep cannot even be copied.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // substr(1) drops the opening brace of `good`, so the deep list becomes the first member of
    // the same object. The signed members stay intact, which leaves the nesting as the only reason
    // to refuse it.
    const std::string deepPayload = "{\"cards\": " + deep + ", " + good.dump().substr(1);
    // Here the deep list stops the outer reply from being parsed, so "d" is never reached. That
    // counts as an ordinary error and not as an expired login, unlike the deep payload above.
    const std::string deepReply = "{\"r\": 1, \"x\": " + deep + ", \"d\": \"" + sealed(good) + "\"}";

    struct Case {
        const char* name;
        std::string body;
        bool accepted;
        std::optional<std::string> alert;
        bool lost;
    };
    // The rows follow one split. A body that is no readable object, or whose "r" is not 1, shows
    // "m", or the default text when "m" is missing, null or blank, and keeps the login. With "r"
    // at 1, a "d" that does not open to a correctly signed object ends the login. The code SYS0001
    // ends it as well, although "r" is 0 there.
    const Case cases[] = {
        {"signed", okReply(good), true, std::nullopt, false},
        {"r as text", json{{"r", "1"}, {"d", sealed(good)}}.dump(), true, std::nullopt, false},
        {"numeric t", okReply(numeric), true, std::nullopt, false},
        {"k upper case", okReply(upper), false, kExpired, true},
        {"k missing", okReply(noK), false, kExpired, true},
        {"k without salt", okReply(unsalted), false, kExpired, true},
        {"SYS0001 beats m", json{{"r", 0}, {"c", "SYS0001"}, {"m", "别的"}}.dump(), false, kExpired, true},
        {"d not base64 of a cipher", json{{"r", 1}, {"d", "!!!"}}.dump(), false, kExpired, true},
        {"d not a string", json{{"r", 1}, {"d", 12}}.dump(), false, kExpired, true},
        {"d missing", json{{"r", 1}}.dump(), false, kExpired, true},
        {"payload an array", json{{"r", 1}, {"d", sealed(json::array({1}))}}.dump(), false, kExpired, true},
        {"payload not JSON", json{{"r", 1}, {"d", EnvelopeCipher("TEST-KEY").seal("{oops")}}.dump(), false,
         kExpired, true},
        {"r 0 with m", json{{"r", 0}, {"m", "银两不足"}}.dump(), false, std::string("银两不足"), false},
        {"r 0 with numeric m", json{{"r", 0}, {"m", 12}}.dump(), false, std::string("12"), false},
        {"r 0 without m", json{{"r", 0}, {"c", "E1"}}.dump(), false, kBusy, false},
        {"r 0 with an empty m", json{{"r", 0}, {"m", ""}, {"c", "E1"}}.dump(), false, kBusy, false},
        {"r 0 with an m of spaces", json{{"r", 0}, {"m", " \n "}}.dump(), false, kBusy, false},
        {"r 0 with a null m", json{{"r", 0}, {"m", nullptr}}.dump(), false, kBusy, false},
        {"r 2", json{{"r", 2}, {"d", sealed(good)}}.dump(), false, kBusy, false},
        {"not JSON", "<html>502</html>", false, kBusy, false},
        {"bare value", "5", false, kBusy, false},
        {"empty body", "", false, kBusy, false},
        {"deeply nested", std::string(200000, '[') + std::string(200000, ']'), false, kBusy, false},
        {"payload nested too deep", json{{"r", 1}, {"d", EnvelopeCipher("TEST-KEY").seal(deepPayload)}}.dump(), false,
         kExpired, true},
        {"reply nested too deep", deepReply, false, kBusy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.clear();
        // Set anew for each row, because a row that loses the login flushes the level. The level
        // of 12 shows whether a flush took place, and "old-k" that the login key outlives it.
        KWUC* state = KWUC::sharedKWUC();
        state->setUserLevel(12);
        state->setMd5Key("old-k");
        ZTLayer* layer = ZTLayer::node();

        const json payload = crypt()->decryptWithDict(c.body, layer);
        EXPECT_EQ(payload.is_object(), c.accepted);
        if (c.accepted) {
            // The default lets the row with a numeric "t" pass, whose payload was made without
            // "f_ret".
            EXPECT_EQ(payload.value("f_ret", "1"), "1");
        }
        EXPECT_EQ(crypt()->isLostLogin(), c.lost);
        // The overlay closes on the layer first.
        ASSERT_FALSE(ui_.records().empty());
        EXPECT_EQ(ui_.records()[0].kind, Kind::CloseLoading);
        EXPECT_EQ(ui_.records()[0].layer, layer);

        const auto shown = ui_.recordsOf(Kind::Alert);
        if (c.alert) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, *c.alert);
            EXPECT_EQ(shown[0].layer, layer);
            EXPECT_EQ(shown[0].commander, crypt());
        } else {
            EXPECT_TRUE(shown.empty());
        }
        // An ended login flushes the game state but keeps the login keys.
        EXPECT_EQ(state->userLevel(), c.lost ? 0 : 12);
        EXPECT_EQ(state->md5Key(), "old-k");
        // Confirming the alert leads back to the login scene only after an expiry.
        ui_.confirmLastAlert();
        EXPECT_EQ(ui_.recordsOf(Kind::LoginScene).size(), c.lost ? 1u : 0u);
    }
}

TEST_F(CryptManTest, PlainReaderSkipsTheCheckAndLeavesTheMarkAlone) {
    // It has no "k" at all, which the verifying reader would answer by ending the login.
    const json unsigned_ = {{"f_version", "1.0.0"}};
    const json zones = json::array({json{{"f_id", "1"}, {"f_ip", "s1"}}});
    struct Case {
        const char* name;
        std::string body;
        json accepted;  // the payload read, null when none
        std::optional<std::string> alert;
    };
    // Unlike the verifying reader, this one accepts an array. When "r" is 1 but the payload is
    // unreadable or a lone number, it returns null without an alert, so the caller has to check
    // the result itself.
    const Case cases[] = {
        {"unsigned payload", okReply(unsigned_), unsigned_, std::nullopt},
        {"an array payload (the zone list)", okReply(zones), zones, std::nullopt},
        {"a lone number is no payload", okReply(json(7)), nullptr, std::nullopt},
        {"SYS0001 is just an error", json{{"r", 0}, {"c", "SYS0001"}, {"m", "维护中"}}.dump(), nullptr,
         std::string("维护中")},
        {"r 0 without m", json{{"r", 0}}.dump(), nullptr, kBusy},
        {"r 0 with an empty m", json{{"r", 0}, {"m", ""}}.dump(), nullptr, kBusy},
        {"unreadable payload: nothing, no alert", json{{"r", 1}, {"d", "abcd"}}.dump(), nullptr, std::nullopt},
        {"not JSON", "oops", nullptr, kBusy},
    };
    // The whole table runs with the mark clear and again with it set. The verifying reader does
    // the setting up: a signed reply clears the mark, SYS0001 sets it. The UI records this leaves
    // behind are dropped by the clear() at the start of each row.
    for (const bool lostBefore : {false, true}) {
        // Put the mark in the state under test.
        crypt()->decryptWithDict(lostBefore ? json{{"r", 0}, {"c", "SYS0001"}}.dump() : okReply(signedPayload({})),
                                 nullptr);
        ASSERT_EQ(crypt()->isLostLogin(), lostBefore);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lostBefore ? " (after an expiry)" : ""));
            ui_.clear();
            ZTLayer* layer = ZTLayer::node();
            const json payload = crypt()->decryptWithDictNotCheck(c.body, layer);
            EXPECT_EQ(payload, c.accepted);
            EXPECT_EQ(crypt()->isLostLogin(), lostBefore);
            // Overlays are opened by the encrypt calls; reading a reply must not open one.
            EXPECT_TRUE(ui_.recordsOf(Kind::ShowLoading).empty());
            const auto shown = ui_.recordsOf(Kind::Alert);
            EXPECT_EQ(shown.size(), c.alert ? 1u : 0u);
            // The count above is only an EXPECT, so the test goes on after a mismatch; the second
            // condition keeps shown[0] within range.
            if (c.alert && !shown.empty()) {
                EXPECT_EQ(shown[0].text, *c.alert);
                ui_.confirmLastAlert();
                // While the mark is still set, this alert also leads back to the login scene.
                EXPECT_EQ(ui_.recordsOf(Kind::LoginScene).size(), lostBefore ? 1u : 0u);
            }
        }
    }
}

// A screen that read a reply and then left is not kept by the reader: its
// other calls still in flight find it gone, and are dropped unread.
TEST_F(CryptManTest, TheReaderDoesNotKeepTheLayerOfTheLastReply) {
    for (const bool verifying : {true, false}) {
        SCOPED_TRACE(verifying ? "verifying reader" : "plain reader");
        // Observes the layer without keeping it alive, so it can tell after the block whether
        // anything else still does.
        ZTWeak<ZTLayer> watched;
        {
            Ref<ZTLayer> screen(ZTLayer::node());
            watched = screen.get();
            // node() leaves the new layer to the autorelease pool. Draining it makes `screen` the
            // sole owner; otherwise the pool's reference would outlive the block and the expiry
            // check would fail whatever the reader did.
            ZTPoolManager::current().drainAll();
            const std::string reply = okReply(signedPayload({}));
            const json payload = verifying ? crypt()->decryptWithDict(reply, screen.get())
                                           : crypt()->decryptWithDictNotCheck(reply, screen.get());
            ASSERT_TRUE(payload.is_object());
            // While the screen lives the reader still knows its layer; after the block the same
            // call has to give null and not a dangling pointer.
            EXPECT_EQ(crypt()->layer(), screen.get());
        }
        EXPECT_TRUE(watched.expired());
        EXPECT_EQ(crypt()->layer(), nullptr);
    }
}

TEST_F(CryptManTest, AnAlertWithoutLayerGoesOnTheRunningScenesFirstChild) {
    ZTDirector* director = ZTDirector::sharedDirector();
    ZTScene* scene = ZTScene::node();
    ZTLayer* first = ZTLayer::node();
    // The second child is there to show that the first one is picked, and not the last or just the
    // only one.
    scene->addChild(first);
    scene->addChild(ZTLayer::node());
    director->runWithScene(scene);
    ASSERT_EQ(director->runningScene(), scene);

    crypt()->decryptWithDictNotCheck(json{{"r", 0}, {"m", "x"}}.dump(), nullptr);
    auto shown = ui_.recordsOf(Kind::Alert);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].layer, first);
    // The overlay is closed on the same layer before the alert.
    EXPECT_EQ(ui_.recordsOf(Kind::CloseLoading).back().layer, first);

    // A scene without children: the alert has no layer.
    scene->removeAllChildrenWithCleanup(true);
    // Without this the first alert would still be counted, and the check for exactly one would
    // fail.
    ui_.clear();
    crypt()->decryptWithDictNotCheck(json{{"r", 0}}.dump(), nullptr);
    shown = ui_.recordsOf(Kind::Alert);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].layer, nullptr);
    // The director is shared, so the scene is ended here and does not stay the running one for
    // later tests.
    director->end();
}

TEST_F(CryptManTest, DigestAndPackingOperations) {
    // The well-known digest of "abc" pins the output to lower-case hex, the form in which the
    // verifying reader expects "k".
    EXPECT_EQ(crypt()->stringWithMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const json lineup = {{"f_team", {"1", "2"}}};
    EXPECT_EQ(crypt()->decodeDictWithJSON(crypt()->encodeDictWithJSON(lineup)), lineup);
    EXPECT_EQ(crypt()->decodeArrayWithJSON(crypt()->encodeArrayWithJSON(json::array({1, 2}))), json::array({1, 2}));
    // A text that cannot be opened gives an empty optional, which a caller can tell from an empty
    // plain text.
    EXPECT_EQ(crypt()->decrypt("not a cipher"), std::nullopt);
}

}  // namespace
