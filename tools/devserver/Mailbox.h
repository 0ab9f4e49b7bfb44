#pragma once
// The fixture player's mailbox as the stand-in server keeps it between calls:
// one book per zone, started from the fixture "message/list" ({"per_page",
// "letters": [...]}) and "message/unread" ({"unread": [letter ids]}), and
// forgotten by /__reset. A letter is the list entry the client reads, with
// the kind of its attachment in "f_item_type" (1 silver, 2 spirit stones).
//  - "message/list", "message/system", "message/battle", "message/friend":
//    all letters, those of any other "f_type" than 1 and 2, battle letters
//    ("f_type" 1) and friends' letters ("f_type" 2), newest first, paged as
//    every list call ("pages" and "total" as text; a page past the last is
//    empty with "total" "0"). A letter listed is read;
//  - "message/del" ("del": a letter id): the letter goes;
//  - "message/receive" ("rec": a letter id): the attachment is collected
//    once: silver and spirit stones go to the goods book's; the answer is {"f_item_type", "f_get_gold", "f_gold",
//    "f_get_money", "f_money"} with the new totals;
//  - "system/Radio": "f_message_new" is the number of unread letters while
//    there are some (the fixture's own figure otherwise).
// Refusals ({"r":0,"m","c"}): a letter the book does not hold, an attachment
// that is not there or was collected, a page that is no whole number.
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tools/devserver/Goods.h"

namespace devserver {

struct MailRefusal {
    std::string code;     // "c"
    std::string message;  // "m"
};

class MailboxBook {
public:
    static bool handles(const std::string& path);

    // The payload of the call, or the refusal. `fixtureOf` reads a path's
    // fixture; the goods book takes the collected attachments.
    template <class FixtureOf>
    std::variant<nlohmann::json, MailRefusal> answer(const std::string& zone, const std::string& path,
                                                     const nlohmann::json& params, nlohmann::json fixture,
                                                     GoodsBook& goods, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("message/list"), fixtureOf("message/unread"));
        if (path == "system/Radio") return withNews(book, std::move(fixture));
        if (path != "message/receive") return answerLocked(book, path, params, std::move(fixture));
        Letter* letter = letterOf(book, params, "rec");
        if (!letter) return MailRefusal{"MAIL_NONE", "信件不存在"};
        if (letter->count < 1) return MailRefusal{"MAIL_NO_ATTACHMENT", "该信件没有附件"};
        if (letter->used) return MailRefusal{"MAIL_COLLECTED", "附件已经领取过了"};
        letter->used = true;
        letter->entry["f_used"] = "1";
        const bool silver = letter->itemType == 1;
        const long long gold =
            goods.giveSilver(zone, silver ? letter->count : 0, fixtureOf("qr/login").value_or(nlohmann::json()));
        const int money = goods.giveMoney(zone, silver ? 0 : letter->count, fixtureOf);
        if (!fixture.is_object()) fixture = nlohmann::json::object();
        fixture["f_item_type"] = silver ? "1" : "2";
        fixture["f_get_gold"] = std::to_string(silver ? letter->count : 0);
        fixture["f_gold"] = std::to_string(gold);
        fixture["f_get_money"] = std::to_string(silver ? 0 : letter->count);
        fixture["f_money"] = std::to_string(money);
        return fixture;
    }

    void reset();

private:
    struct Letter {
        std::string id;
        nlohmann::json entry;
        int type = 0;
        int itemType = 0;
        int count = 0;
        bool used = false;
    };
    struct Book {
        std::vector<Letter> letters;
        std::set<std::string> unread;
        long long perPage = 5;
    };

    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& letters,
                 const std::optional<nlohmann::json>& unread);
    static Letter* letterOf(Book& book, const nlohmann::json& params, const char* key);
    static nlohmann::json withNews(const Book& book, nlohmann::json fixture);
    std::variant<nlohmann::json, MailRefusal> answerLocked(Book& book, const std::string& path,
                                                           const nlohmann::json& params, nlohmann::json fixture);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
};

}  // namespace devserver
