/*
 * Answers the mailbox calls from one book of letters per zone. A zone's first call fills its book
 * from the fixtures; later calls find the book and leave the fixtures unused. Listing, deleting
 * and collecting then change the book, so each call sees what earlier ones did. The answer
 * template in the header takes the lock and handles collecting and the unread count itself,
 * passing deletes and lists on to answerLocked, so the helpers here run with the mutex already
 * held.
 */
#include "tools/devserver/Mailbox.h"

#include <algorithm>
#include <array>

#include "tools/devserver/Paging.h"

namespace devserver {

namespace {

// Letter ids may be numbers or text in the fixtures; both become text, so 7 and "7" name the same
// letter. Any other kind gives an empty id, which letterOf matches to no letter.
std::string mailboxTextOf(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

// Which letters a list path shows, by "f_type".
bool mailboxListShows(const std::string& path, int type) {
    // A letter whose "f_type" is missing or unreadable has type 0 and is listed here.
    if (path == "message/system") return type != 1 && type != 2;
    if (path == "message/battle") return type == 1;
    if (path == "message/friend") return type == 2;
    return true;
}

}  // namespace

bool MailboxBook::handles(const std::string& path) {
    static constexpr std::array<const char*, 7> kPaths = {"message/list",   "message/system", "message/battle",
                                                          "message/friend", "message/del",    "message/receive",
                                                          "system/Radio"};
    return std::find(kPaths.begin(), kPaths.end(), path) != kPaths.end();
}

void MailboxBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

MailboxBook::Book& MailboxBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& letters,
                                       const std::optional<nlohmann::json>& unread) {
    // The returned reference outlives later insertions, since map nodes do not move; only reset
    // ends it, and that waits for the same mutex.
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    // The book is created before the fixtures are looked at, so an absent fixture leaves an empty
    // book that stays until reset.
    Book& book = books_[zone];
    if (letters && letters->is_object()) {
        // A fixture object without "per_page" gives a page size of 1; the default of 5 holds only
        // when there is no such object.
        book.perPage = perPageOf(*letters);
        const nlohmann::json list = letters->value("letters", nlohmann::json::array());
        for (const nlohmann::json& entry : list.is_array() ? list : nlohmann::json::array()) {
            if (!entry.is_object()) continue;
            Letter letter;
            letter.id = mailboxTextOf(entry.value("f_id", nlohmann::json()));
            letter.entry = entry;
            letter.type = static_cast<int>(entryFigure(entry, "f_type"));
            letter.itemType = static_cast<int>(entryFigure(entry, "f_item_type"));
            letter.count = static_cast<int>(entryFigure(entry, "f_count"));
            letter.used = entryFigure(entry, "f_used") != 0;
            // A letter without a usable id is dropped, as no call could name it.
            if (!letter.id.empty()) book.letters.push_back(std::move(letter));
        }
    }
    if (unread && unread->is_object()) {
        const nlohmann::json ids = unread->value("unread", nlohmann::json::array());
        for (const nlohmann::json& id : ids.is_array() ? ids : nlohmann::json::array()) {
            book.unread.insert(mailboxTextOf(id));
        }
    }
    return book;
}

// The pointer leads into the book's vector and holds only until letters are added or erased.
MailboxBook::Letter* MailboxBook::letterOf(Book& book, const nlohmann::json& params, const char* key) {
    const std::string id = params.is_object() ? mailboxTextOf(params.value(key, nlohmann::json())) : "";
    for (Letter& letter : book.letters) {
        if (!id.empty() && letter.id == id) return &letter;
    }
    return nullptr;
}

nlohmann::json MailboxBook::withNews(const Book& book, nlohmann::json fixture) {
    std::size_t unread = 0;
    // Only unread ids whose letter is still in the book count: unread 3 and 9 with letters 3 and 4
    // give "1".
    for (const Letter& letter : book.letters) unread += book.unread.count(letter.id);
    if (unread > 0 && fixture.is_object()) fixture["f_message_new"] = std::to_string(unread);
    return fixture;
}

std::variant<nlohmann::json, MailRefusal> MailboxBook::answerLocked(Book& book, const std::string& path,
                                                                    const nlohmann::json& params,
                                                                    nlohmann::json fixture) {
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (path == "message/del") {
        Letter* letter = letterOf(book, params, "del");
        if (!letter) return MailRefusal{"MAIL_NONE", "信件不存在"};
        // The id is copied because erasing shifts the vector the pointer leads into, while the
        // predicate is still comparing against it.
        const std::string id = letter->id;
        book.unread.erase(id);
        std::erase_if(book.letters, [&id](const Letter& kept) { return kept.id == id; });
        return fixture;
    }
    // Both vectors grow in step, so index i means the same letter in each; the read marks below
    // depend on that.
    std::vector<nlohmann::json> shown;
    std::vector<std::string> ids;
    for (const Letter& letter : book.letters) {
        if (!mailboxListShows(path, letter.type)) continue;
        shown.push_back(letter.entry);
        ids.push_back(letter.id);
    }
    auto page = pageOf(shown, params, book.perPage);
    // A refused page returns before any letter is marked read.
    if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
        return MailRefusal{refusal->code, refusal->message};
    }
    nlohmann::json& reply = std::get<nlohmann::json>(page);
    const long long pageNumber = textNumber(params, "page");
    // These are the bounds pageOf used, so exactly the listed letters become read. Page 2 of 7
    // letters at 5 a page starts at index 5 and marks 5 and 6.
    const long long first = (pageNumber - 1) * book.perPage;
    for (long long i = first; i >= 0 && i < static_cast<long long>(ids.size()) && i < first + book.perPage; ++i) {
        book.unread.erase(ids[static_cast<std::size_t>(i)]);
    }
    // An empty page with letters to show can only lie past the last one; its total is then "0"
    // rather than the real count.
    const bool pastTheLast = reply["list"].empty() && !shown.empty();
    fixture["list"] = reply["list"];
    fixture["pages"] = std::to_string(reply["pages"].get<long long>());
    fixture["total"] = pastTheLast ? std::string("0") : std::to_string(reply["total"].get<long long>());
    return fixture;
}

}  // namespace devserver
