#include "tools/devserver/Friends.h"

#include <array>

namespace devserver {

namespace {

std::string friendsTextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// The list entry of the friend, or null.
const nlohmann::json* friendsEntryOf(const nlohmann::json& list, const std::string& uid) {
    if (!list.is_object() || !list.contains("list") || !list["list"].is_array()) return nullptr;
    for (const nlohmann::json& entry : list["list"]) {
        if (entry.is_object() && friendsTextOf(entry.value("f_uid", nlohmann::json())) == uid) return &entry;
    }
    return nullptr;
}

// Characters of UTF-8 text (continuation bytes not counted).
std::size_t friendsCharacters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

bool FriendsBook::handles(const std::string& path) {
    static constexpr std::array<const char*, 6> kPaths = {"friend/list", "friend/more", "friend/seenergy",
                                                          "friend/reenergy", "friend/del", "friend/msg"};
    for (const char* known : kPaths) {
        if (path == known) return true;
    }
    return false;
}

void FriendsBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

std::variant<nlohmann::json, FriendRefusal> FriendsBook::answer(const std::string& zone, const std::string& path,
                                                                const nlohmann::json& params, nlohmann::json fixture,
                                                                const nlohmann::json& list) {
    std::lock_guard<std::mutex> lock(mutex_);
    Book& book = books_[zone];
    if (path == "friend/list") {
        if (!fixture.is_object() || !fixture.contains("list") || !fixture["list"].is_array()) return fixture;
        nlohmann::json kept = nlohmann::json::array();
        for (nlohmann::json entry : fixture["list"]) {
            const std::string uid = friendsTextOf(entry.value("f_uid", nlohmann::json()));
            if (book.deleted.count(uid)) continue;
            if (book.received.count(uid)) entry["f_rec_energy"] = "1";
            kept.push_back(std::move(entry));
        }
        fixture["total"] = std::to_string(kept.size());
        fixture["list"] = std::move(kept);
        return fixture;
    }

    const std::string uid = params.is_object() ? friendsTextOf(params.value("friend_id", nlohmann::json())) : "";
    const nlohmann::json* entry = friendsEntryOf(list, uid);
    if (!entry || book.deleted.count(uid)) return FriendRefusal{"F001", "该仙友已不在你的仙友列表中"};
    const std::string waiting = friendsTextOf(entry->value("f_rec_energy", nlohmann::json()));
    if (path == "friend/more") {
        if (!fixture.is_object()) fixture = nlohmann::json::object();
        fixture["f_give_energy"] = book.sent.count(uid) ? "1" : "0";
        fixture["f_rec_energy"] = book.received.count(uid) ? "1" : waiting;
        return fixture;
    }
    if (path == "friend/seenergy") {
        if (!book.sent.insert(uid).second) return FriendRefusal{"F002", "今日已与该仙友谈经论道"};
        return fixture;
    }
    if (path == "friend/reenergy") {
        if (!book.sent.count(uid)) return FriendRefusal{"F003", "你还未与他谈经，无从论道"};
        if (waiting != "0" || book.received.count(uid)) return FriendRefusal{"F004", "没有论道请求"};
        book.received.insert(uid);
        return fixture;
    }
    if (path == "friend/del") {
        book.deleted.insert(uid);
        return fixture;
    }
    // friend/msg
    const std::string content = params.is_object() ? friendsTextOf(params.value("content", nlohmann::json())) : "";
    const std::size_t length = friendsCharacters(content);
    if (length < 1 || length > 140) return FriendRefusal{"F005", "消息内容不能少于1个字或超过140个字"};
    return fixture;
}

}  // namespace devserver
