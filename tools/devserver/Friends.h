#pragma once
// The fixture player's friends as the stand-in server keeps them between
// calls: one book per zone, started from the fixtures of "friend/list",
// "friend/relist" and "friend/search", and forgotten by /__reset.
//  - "friend/list": the fixture's friends and the requests accepted since
//    (at the end, nothing sent or waiting: "f_rec_energy" "2"), less those
//    deleted, "total" their count; a friend whose energy was accepted shows
//    "f_rec_energy" "1";
//  - "friend/more" ("friend_id"): "f_give_energy" "1" once energy was sent
//    to the friend, "f_rec_energy" as the list shows it;
//  - "friend/seenergy": energy sent, once a day per friend;
//  - "friend/reenergy": the friend's energy accepted, once, only from a
//    friend the player sent energy to and whose list entry waits ("0");
//    "f_energy" is the fixture's;
//  - "friend/del": the friend leaves the list;
//  - "friend/msg" ("content": 1 to 140 characters);
//  - "friend/relist": the requests of the fixture not answered yet, page by
//    page ("page"; the fixture's "per_page" a page), with the player's own
//    public id "f_url";
//  - "friend/add" ("friend_id", "add"): a waiting request accepted ("1"; the
//    player joins the friend list, refused while the list holds the login's
//    "f_maxfriend" friends) or refused ("0"); either way it leaves the
//    requests;
//  - "friend/search" ("url_id"): the players of the fixture's "players"
//    whose public id "f_url" is the text sent, as one page (none found: an
//    empty list); the player himself may be among them;
//  - "friend/request" ("friend_id"): a friend request sent, to anyone but
//    the player himself (the battle result screen sends it for the assisting
//    player, who may be a friend already).
// Every call about a friend the book does not hold, a request that does not
// wait, a full list or a request to oneself is refused, as the game server
// refuses, {"r":0,"m","c"}.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace devserver {

struct FriendRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

// The fixtures the book starts from.
struct FriendFixtures {
    nlohmann::json list;      // "friend/list"
    nlohmann::json requests;  // "friend/relist"
    nlohmann::json search;    // "friend/search", its directory under "players"
    nlohmann::json login;     // the zone's login payload: the player's uid and friend limit
};

class FriendsBook {
public:
    static bool handles(const std::string& path);

    // The payload of the call from its fixture and the zone's book (changed as
    // the call says), or the refusal.
    std::variant<nlohmann::json, FriendRefusal> answer(const std::string& zone, const std::string& path,
                                                       const nlohmann::json& params, nlohmann::json fixture,
                                                       const FriendFixtures& fixtures);
    // The uids of the zone's friends now (the list fixture's, as the book changed it).
    std::set<std::string> friendUids(const std::string& zone, const nlohmann::json& list);
    void reset();

private:
    struct Book {
        std::set<std::string> deleted;
        std::set<std::string> sent;
        std::set<std::string> received;
        std::vector<nlohmann::json> added;  // requests accepted, in order
        std::set<std::string> answered;     // requests accepted or refused
    };

    // The zone's friends: the fixture's and those added, less those deleted.
    static std::vector<nlohmann::json> friendsOf(const Book& book, const nlohmann::json& list);
    std::variant<nlohmann::json, FriendRefusal> requests(Book& book, const std::string& path,
                                                         const nlohmann::json& params, nlohmann::json fixture,
                                                         const FriendFixtures& fixtures);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
