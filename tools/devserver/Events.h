#pragma once
// The tasks and the timed events of the adventure hub for the fixture player,
// as the stand-in server keeps them between calls: one book per zone, started
// from the fixtures on its first call and forgotten by /__reset.
//  - "task/list": the fixture's "list" ({"f_id", "f_cur", "f_need",
//    "f_ret"}) without the tasks already claimed; the fixture's "prizes"
//    ({"<task id>": {"f_type", "amount"}}) stay on the server;
//  - "task/prize" ("prize": a task id in decimal): refused for a task the
//    list does not hold (or holds no more) and for one in progress ("f_ret"
//    0); otherwise the task is claimed and the reply names its "f_type" with
//    the player's silver ("f_gold") and premium currency ("f_money") after
//    the award (type 8 adds silver, type 7 premium currency), both kept by
//    the goods book (Goods.h);
//  - "activity/FishInfo": the fixture's figures, with the seconds until the
//    hook may be raised ("f_open_time", counted down on the server's clock
//    from a catch) and "f_count" 1 while that wait runs; a catch not yet
//    eaten or packed is reported with "f_rest_time" (its seconds left, at
//    least 1), "f_is_deal" 0, its "f_fish" and "f_get_energy";
//  - "activity/Fish": refused while the wait runs or a catch waits to be
//    dealt with; otherwise a catch: "f_fish" the fixture's "fish" in turn,
//    "f_get_energy" its "energy" by kind, "f_rest_time" its "rest_time",
//    and "f_open_time" its "next_open_time" (the wait that starts now). The
//    catch is the goods book's to eat or pack (Goods.h); the server tells
//    this book when it was (fishDealt);
//  - "activity/NvwaInfo": the fixture's figures with the visits made today
//    ("f_count", of "f_limit_count") and the run ("f_times" of
//    "f_need_count");
//  - "activity/Nvwa": refused once the day's visits are used up; otherwise
//    one visit more and the run one day longer: "visit" {"f_times",
//    "f_need_count"} and "list", empty until the run is complete, then the
//    fixture's "prizes" (and the run starts again).
// Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "tools/devserver/Goods.h"

namespace devserver {

struct EventRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class EventsBook {
public:
    using Clock = std::chrono::steady_clock;

    static bool handles(const std::string& path);

    // The payload of the call from its fixture and the zone's book (changed
    // as the call says), or the refusal. `fixtureOf` reads the fixture of
    // another path (a book starts from "task/list", "activity/FishInfo",
    // "activity/NvwaInfo"); the goods book keeps the currencies.
    template <class FixtureOf>
    std::variant<nlohmann::json, EventRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json fixture,
                                                      GoodsBook& goods, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("task/list"), fixtureOf("activity/FishInfo"),
                            fixtureOf("activity/NvwaInfo"));
        const nlohmann::json login = fixtureOf("qr/login").value_or(nlohmann::json());
        const Purses purses{SilverPurse{goods, zone, login},
                            [&goods, &zone, &fixtureOf](int amount) { return goods.giveMoney(zone, amount, fixtureOf); }};
        return answerLocked(book, path, params, std::move(fixture), Clock::now(), purses);
    }

    // Whether the call made a new catch (the goods book is to take it).
    static bool isCatch(const std::string& path) { return path == "activity/Fish"; }
    // The zone's catch was eaten or packed.
    void fishDealt(const std::string& zone);
    void reset();

private:
    struct Book {
        nlohmann::json tasks = nlohmann::json::array();
        std::set<std::string> claimed;
        // Fishing: the wait ends at openAt; a catch waits to be dealt with until it is.
        std::optional<Clock::time_point> openAt;
        int openCount = 0;
        bool pending = false;
        nlohmann::json pendingFish;
        Clock::time_point caughtAt{};
        int restTime = 0;
        int catches = 0;
        // The worship.
        int visits = 0;
        int visitLimit = 0;
        int times = 0;
        int need = 0;
    };

    // The currencies a task's award goes to: the silver, and the premium
    // currency given (answering its new total).
    struct Purses {
        SilverPurse silver;
        std::function<int(int)> giveMoney;
    };

    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& tasks,
                 const std::optional<nlohmann::json>& fish, const std::optional<nlohmann::json>& nvwa);
    std::variant<nlohmann::json, EventRefusal> answerLocked(Book& book, const std::string& path,
                                                            const nlohmann::json& params, nlohmann::json fixture,
                                                            Clock::time_point now, const Purses& purses);
    std::variant<nlohmann::json, EventRefusal> answerFish(Book& book, const std::string& path, nlohmann::json fixture,
                                                          Clock::time_point now);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
