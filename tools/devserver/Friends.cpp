/*
 * Answers the friend calls from fixtures, with what each zone's player has changed since laid over
 * them. A book holds only the differences, as sets of uids plus the accepted entries, and the
 * current friend list is worked out anew from the fixture by friendsOf whenever it is needed. The
 * public entry points take the mutex once, and the private helpers rely on it being held. Calls
 * about requests, search and adding branch off to a second method; the others need the friend to
 * be on the current list, except the listing itself.
 */
#include "tools/devserver/Friends.h"

#include <array>

#include "tools/devserver/Paging.h"

namespace devserver {

namespace {

// Numbers and text come out alike, so a uid of 7 in one fixture equals "7" in a call. Other types
// and missing keys give "".
std::string friendsTextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

std::string friendsMember(const nlohmann::json& entry, const char* key) {
    return entry.is_object() ? friendsTextOf(entry.value(key, nlohmann::json())) : std::string();
}

// The entries of a fixture's array under the key.
const nlohmann::json& friendsEntries(const nlohmann::json& fixture, const char* key) {
    // The result is a reference, so the fallback has to be static to outlive the call.
    static const nlohmann::json none = nlohmann::json::array();
    return fixture.is_object() && fixture.contains(key) && fixture[key].is_array() ? fixture[key] : none;
}

// The entry of the uid among the entries, or null.
const nlohmann::json* friendsEntryOf(const std::vector<nlohmann::json>& entries, const std::string& uid) {
    for (const nlohmann::json& entry : entries) {
        if (friendsMember(entry, "f_uid") == uid) return &entry;
    }
    return nullptr;
}

const nlohmann::json& friendsPlayerOf(const nlohmann::json& login) {
    static const nlohmann::json none = nlohmann::json::object();
    return login.is_object() && login.contains("player") && login["player"].is_object() ? login["player"] : none;
}

// Characters of UTF-8 text (continuation bytes not counted).
std::size_t friendsCharacters(const std::string& text) {
    std::size_t count = 0;
    // The top two bits of a continuation byte are 10. For the bytes C3 A9, C3 masks to C0 and
    // counts, A9 masks to 80 and does not, which gives one character.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

bool FriendsBook::handles(const std::string& path) {
    static constexpr std::array<const char*, 10> kPaths = {
        "friend/list", "friend/more",   "friend/seenergy", "friend/reenergy", "friend/del",
        "friend/msg",  "friend/relist", "friend/add",      "friend/search",   "friend/request"};
    for (const char* known : kPaths) {
        if (path == known) return true;
    }
    return false;
}

void FriendsBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

// Deletion is applied to fixture entries and accepted ones alike, and accepted ones come last. It
// takes no lock, so a caller must already hold the mutex.
std::vector<nlohmann::json> FriendsBook::friendsOf(const Book& book, const nlohmann::json& list) {
    std::vector<nlohmann::json> kept;
    for (const nlohmann::json& entry : friendsEntries(list, "list")) {
        if (!book.deleted.count(friendsMember(entry, "f_uid"))) kept.push_back(entry);
    }
    for (const nlohmann::json& entry : book.added) {
        if (!book.deleted.count(friendsMember(entry, "f_uid"))) kept.push_back(entry);
    }
    return kept;
}

// A zone not seen before gets an empty book here, and the result is then simply the uids of the
// fixture's list.
std::set<std::string> FriendsBook::friendUids(const std::string& zone, const nlohmann::json& list) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::set<std::string> uids;
    for (const nlohmann::json& entry : friendsOf(books_[zone], list)) uids.insert(friendsMember(entry, "f_uid"));
    return uids;
}

std::variant<nlohmann::json, FriendRefusal> FriendsBook::answer(const std::string& zone, const std::string& path,
                                                                const nlohmann::json& params, nlohmann::json fixture,
                                                                const FriendFixtures& fixtures) {
    std::lock_guard<std::mutex> lock(mutex_);
    Book& book = books_[zone];
    if (path == "friend/relist" || path == "friend/add" || path == "friend/search" || path == "friend/request") {
        return requests(book, path, params, std::move(fixture), fixtures);
    }
    const std::vector<nlohmann::json> friends = friendsOf(book, fixtures.list);
    if (path == "friend/list") {
        // A fixture without a "list" array goes back as it is, without a total.
        if (!fixture.is_object() || !fixture.contains("list") || !fixture["list"].is_array()) return fixture;
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json entry : friends) {
            if (book.received.count(friendsMember(entry, "f_uid"))) entry["f_rec_energy"] = "1";
            kept.push_back(std::move(entry));
        }
        // The size has to be read before the next line moves the list away.
        fixture["total"] = std::to_string(kept.size());
        fixture["list"] = std::move(kept);
        return fixture;
    }

    const std::string uid = friendsMember(params, "friend_id");
    const nlohmann::json* entry = friendsEntryOf(friends, uid);
    // A deleted friend is no longer in the list, so deleting the same one twice ends here too.
    if (!entry) return FriendRefusal{"F001", "该仙友已不在你的仙友列表中"};
    const std::string waiting = friendsMember(*entry, "f_rec_energy");
    if (path == "friend/more") {
        if (!fixture.is_object()) fixture = nlohmann::json::object();
        fixture["f_give_energy"] = book.sent.count(uid) ? "1" : "0";
        fixture["f_rec_energy"] = book.received.count(uid) ? "1" : waiting;
        return fixture;
    }
    if (path == "friend/seenergy") {
        // The insert both tests and records: its second member is false when the uid was already
        // in the set.
        if (!book.sent.insert(uid).second) return FriendRefusal{"F002", "今日已与该仙友谈经论道"};
        return fixture;
    }
    if (path == "friend/reenergy") {
        if (!book.sent.count(uid)) return FriendRefusal{"F003", "你还未与他谈经，无从论道"};
        // Only "0" counts as waiting. An entry without the field reads as "" and is refused, as is
        // the "2" given to a newly accepted friend.
        if (waiting != "0" || book.received.count(uid)) return FriendRefusal{"F004", "没有论道请求"};
        book.received.insert(uid);
        return fixture;
    }
    if (path == "friend/del") {
        book.deleted.insert(uid);
        return fixture;
    }
    // friend/msg
    const std::size_t length = friendsCharacters(friendsMember(params, "content"));
    // Characters are counted, not bytes, so 140 characters of three bytes each still pass. A
    // missing "content" has length 0 and is refused.
    if (length < 1 || length > 140) return FriendRefusal{"F005", "消息内容不能少于1个字或超过140个字"};
    return fixture;
}

// Runs with the mutex already held by answer; locking again here would deadlock. The requests
// still waiting are rebuilt on each call by leaving out the uids in "answered".
std::variant<nlohmann::json, FriendRefusal> FriendsBook::requests(Book& book, const std::string& path,
                                                                  const nlohmann::json& params, nlohmann::json fixture,
                                                                  const FriendFixtures& fixtures) {
    const std::string uid = friendsMember(params, "friend_id");
    const std::string own = friendsMember(friendsPlayerOf(fixtures.login), "f_uid");
    std::vector<nlohmann::json> waiting;
    for (const nlohmann::json& entry : friendsEntries(fixtures.requests, "list")) {
        if (!book.answered.count(friendsMember(entry, "f_uid"))) waiting.push_back(entry);
    }

    if (path == "friend/relist") {
        // The answered requests are gone before paging, so the page follows what is still waiting.
        // A paging refusal is turned into this book's own refusal type.
        auto page = pageOf(waiting, params, perPageOf(fixture));
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
            return FriendRefusal{refusal->code, refusal->message};
        }
        nlohmann::json reply = std::move(std::get<nlohmann::json>(page));
        reply["f_url"] = friendsMember(fixture, "f_url");
        return reply;
    }
    if (path == "friend/add") {
        const nlohmann::json* request = friendsEntryOf(waiting, uid);
        if (!request) return FriendRefusal{"F006", "该仙友请求已不存在"};
        const std::string add = friendsMember(params, "add");
        if (add != "0" && add != "1") return FriendRefusal{"F007", "参数错误"};
        if (add == "1") {
            // The limit is tested before anything changes, so a refused request keeps waiting and
            // can be accepted once a friend is deleted. With a limit of 50, the 50th friend is
            // accepted and the 51st is not.
            const long long capacity = entryFigure(friendsPlayerOf(fixtures.login), "f_maxfriend");
            if (static_cast<long long>(friendsOf(book, fixtures.list).size()) >= capacity) {
                return FriendRefusal{"F008", "你的仙友数量已满"};
            }
            // A copy is needed because the pointer leads into the local waiting list, which ends
            // with this call.
            nlohmann::json joined = *request;
            joined["f_rec_energy"] = "2";
            book.added.push_back(std::move(joined));
            // Without this, a player deleted earlier and accepted now would still be filtered out
            // by friendsOf.
            book.deleted.erase(uid);
        }
        // Reached for both answers, so a second "friend/add" for the same uid finds no request and
        // is refused.
        book.answered.insert(uid);
        return fixture;
    }
    if (path == "friend/search") {
        const std::string id = friendsMember(params, "url_id");
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json& player : friendsEntries(fixtures.search, "players")) {
            // Without the test for an empty id, a call that sends none would match players that
            // have no "f_url", since both read as "".
            if (!id.empty() && friendsMember(player, "f_url") == id) found.push_back(player);
        }
        // Taken before the reply moves the list out, because the total is written after it.
        const std::size_t total = found.size();
        return nlohmann::json{
            {"list", std::move(found)}, {"pages", total ? "1" : "0"}, {"total", std::to_string(total)}};
    }
    // friend/request
    if (uid.empty() || uid == own) return FriendRefusal{"F009", "不能向自己发送仙友请求"};
    return fixture;
}

}  // namespace devserver
