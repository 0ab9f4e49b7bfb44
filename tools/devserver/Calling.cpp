/*
 * Answers the two calling requests from a fixture and a count kept per zone. The first request of
 * a zone fills its book from `info`; later ones work on that book until restart or reset drops it,
 * and the next request fills it anew. One mutex is held through the whole answer, so checking the
 * limit and counting the call are a single step for concurrent connections.
 */
#include "tools/devserver/Calling.h"

#include <algorithm>

namespace devserver {

namespace {

// A whole number of 1 to 9 digits, as a number or as text; -1 otherwise.
int callingFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (!value.is_string()) return -1;
    const std::string& text = value.get_ref<const std::string&>();
    // Nine digits at most keep std::stoi within int: 999999999 is below 2147483647.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return -1;
    }
    return std::stoi(text);
}

}  // namespace

bool CallingBook::handles(const std::string& path) { return path == "activity/CallInfo" || path == "activity/call"; }

std::variant<CallingReply, CallingRefusal> CallingBook::answer(const std::string& zone, const std::string& path,
                                                               const nlohmann::json& params, nlohmann::json fixture,
                                                               const nlohmann::json& info, int cakes) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = books_.find(zone);
    if (found == books_.end()) {
        Book fresh;
        if (info.is_object()) {
            // The -1 of an unreadable figure becomes 0. A limit of 0 refuses all calls, as 0 >= 0
            // holds below.
            fresh.count = std::max(0, callingFigure(info.value("f_count", nlohmann::json())));
            fresh.limit = std::max(0, callingFigure(info.value("f_limit_count", nlohmann::json())));
        }
        found = books_.emplace(zone, fresh).first;
    }
    Book& book = found->second;
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    cakes = std::max(0, cakes);

    if (path == "activity/CallInfo") {
        fixture["f_count"] = std::to_string(book.count);
        fixture["f_limit_count"] = std::to_string(book.limit);
        fixture["f_cake_count"] = std::to_string(cakes);
        return CallingReply{fixture, false};
    }
    const nlohmann::json card = params.is_object() ? params.value("card_id", nlohmann::json()) : nlohmann::json();
    if (callingFigure(card) < 1) return CallingRefusal{"PARAM_INVALID", "请选择要召唤的将星"};
    // The refusals come before the count is raised, so a refused call uses up nothing.
    if (book.count >= book.limit) return CallingRefusal{"CALL_LIMIT", "今日召魂次数已用完，提升VIP等级可增加次数"};
    // A book that starts from an "f_count" of 1 asks for a cake at its first call already.
    const bool cakeNeeded = book.count >= 1;
    if (cakeNeeded && cakes < 1) return CallingRefusal{"CAKE_NONE", "铜锣烧不足"};
    ++book.count;
    const nlohmann::json souls = fixture.value("souls", nlohmann::json::array());
    fixture.erase("souls");
    // The turn follows `calls`, which starts at 0, and not `count`, which may start higher. With
    // souls 3 and 5, successive calls grant 3, 5, 3. An unreadable entry, or no list, grants 1.
    const int granted = souls.is_array() && !souls.empty()
                            ? std::max(1, callingFigure(souls[static_cast<std::size_t>(book.calls) % souls.size()]))
                            : 1;
    ++book.calls;
    fixture["f_count"] = std::to_string(granted);
    // The book does not hold the cakes: the reply shows the number after payment, and the flag
    // tells the caller to take the cake away.
    fixture["f_cake_count"] = std::to_string(cakeNeeded ? cakes - 1 : cakes);
    return CallingReply{fixture, cakeNeeded};
}

void CallingBook::restart(const std::string& zone) {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.erase(zone);
}

void CallingBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

}  // namespace devserver
