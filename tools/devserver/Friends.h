#pragma once
// The fixture player's friends as the stand-in server keeps them between
// calls: one book per zone, started from the fixture of "friend/list" and
// forgotten by /__reset.
//  - "friend/list": the fixture's friends less those deleted, "total" their
//    count; a friend whose energy was accepted shows "f_rec_energy" "1";
//  - "friend/more" ("friend_id"): "f_give_energy" "1" once energy was sent
//    to the friend, "f_rec_energy" as the list shows it;
//  - "friend/seenergy": energy sent, once a day per friend;
//  - "friend/reenergy": the friend's energy accepted, once, only from a
//    friend the player sent energy to and whose list entry waits ("0");
//    "f_energy" is the fixture's;
//  - "friend/del": the friend leaves the list;
//  - "friend/msg" ("content": 1 to 140 characters).
// Every call about a friend the book does not hold is refused, as the game
// server refuses, {"r":0,"m","c"}.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>

namespace devserver {

struct FriendRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class FriendsBook {
public:
    static bool handles(const std::string& path);

    // The payload of the call from its fixture and the zone's book (changed as
    // the call says), or the refusal; `list` is the fixture of "friend/list".
    std::variant<nlohmann::json, FriendRefusal> answer(const std::string& zone, const std::string& path,
                                                       const nlohmann::json& params, nlohmann::json fixture,
                                                       const nlohmann::json& list);
    void reset();

private:
    struct Book {
        std::set<std::string> deleted;
        std::set<std::string> sent;
        std::set<std::string> received;
    };

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
