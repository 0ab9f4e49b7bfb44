#pragma once
// The rebirth of the fixture player, as the stand-in server keeps it between
// calls: one book per zone, started afresh at each login of the zone (a test
// run starts with one) from the fixtures "card/rebornInfo" (the round, "step",
// and each round's price, "needs"), "qr/login" (the player's trial points,
// "f_pve_score") and "list/list" (the player's cards, which may be offered).
//  - "card/rebornInfo": the round, the trial points, the price of this round
//    ("need_pve_score", 0 after the fifth) and empty bars;
//  - "card/getReborn" ("card_ids": one to five of the player's card ids, each
//    followed by a comma, none twice): the three bars for those cards, in
//    percent: green 20 a card, blue 4 a level, purple 6.5 a star, at most 100;
//  - "card/toReborn" (the same "card_ids"): pays the round's price and
//    advances the round; refused after the fifth round or without the points;
//  - "card/reborn": after the fifth round only; the fixture's "list" of the
//    cards obtained, and the rebirth starts again at round 0.
// Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct RebirthRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class RebirthBook {
public:
    static constexpr int kRounds = 5;

    static bool handles(const std::string& path);

    // The payload of the call from its fixture and the zone's book (changed as
    // the call says), or the refusal. `fixtureOf` reads another path's fixture.
    template <class FixtureOf>
    std::variant<nlohmann::json, RebirthRefusal> answer(const std::string& zone, const std::string& path,
                                                        const nlohmann::json& params, nlohmann::json fixture,
                                                        FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("card/rebornInfo"), fixtureOf("qr/login"), fixtureOf("list/list"));
        return answerLocked(book, path, params, std::move(fixture));
    }

    // A login of the zone: its book starts again from the fixtures.
    void restart(const std::string& zone);

    void reset();

private:
    struct Card {
        int level = 0;
        int star = 0;
    };
    struct Book {
        int step = 0;
        int score = 0;
        std::vector<int> needs;
        std::map<std::string, Card> cards;
    };

    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& info,
                 const std::optional<nlohmann::json>& login, const std::optional<nlohmann::json>& cards);
    std::variant<nlohmann::json, RebirthRefusal> answerLocked(Book& book, const std::string& path,
                                                              const nlohmann::json& params, nlohmann::json fixture);
    // The offered cards of "card_ids", or the refusal.
    static std::variant<std::vector<Card>, RebirthRefusal> offered(const Book& book, const nlohmann::json& params);
    static int needOf(const Book& book);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
