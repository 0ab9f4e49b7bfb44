#pragma once
// The soul calling of the fixture player, as the stand-in server keeps it
// between calls: one book per zone, started afresh at each login of the zone
// from the fixture "activity/CallInfo" (the calls made today, "f_count", of
// "f_limit_count"). The cakes are the goods book's goods 18 (Goods.h): the
// server hands their count in and takes one away when the book says so.
//  - "activity/CallInfo": the fixture with the calls made and the cakes held;
//  - "activity/call" ("card_id": a card id in decimal): refused once the day's
//    calls are used up, and from the second call of the day on without a
//    cake (one cake is used); the reply's "f_count" is the souls granted, the
//    fixture's "souls" in turn, and "f_cake_count" the cakes left.
// Refusals are {"r":0,"m","c"} as the game server's.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace devserver {

struct CallingRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

struct CallingReply {
    nlohmann::json payload;
    bool cakeUsed = false;  // the server takes one goods 18 away
};

class CallingBook {
public:
    static constexpr int kCakeGoods = 18;

    static bool handles(const std::string& path);

    // The reply of the call from its fixture, the zone's book and the cakes
    // held (changed as the call says), or the refusal. `info` is the fixture
    // of "activity/CallInfo", from which a new book starts.
    std::variant<CallingReply, CallingRefusal> answer(const std::string& zone, const std::string& path,
                                                      const nlohmann::json& params, nlohmann::json fixture,
                                                      const nlohmann::json& info, int cakes);

    // A login of the zone: its book starts again from the fixture.
    void restart(const std::string& zone);
    void reset();

private:
    struct Book {
        int count = 0;
        int limit = 0;
        int calls = 0;  // calls answered, for the souls in turn
    };

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
