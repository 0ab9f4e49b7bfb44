/*
 * Plays tasks, fishing and a limited worship for each zone from a Book that bookOf fills from the
 * fixtures once. The header's answer takes the mutex, fetches the book and passes one clock
 * reading to answerLocked, which edits the call's fixture into the reply and hands the two fishing
 * paths to answerFish. A catch stays pending in the book until fishDealt clears it, and no new
 * catch is made before that. Figures are kept as int and sent as decimal text.
 */
#include "tools/devserver/Events.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

// answerLocked treats a path it does not recognise as "activity/Nvwa", so handles has to be asked
// first.
constexpr std::array<const char*, 6> kEventPaths = {"task/list",     "task/prize",        "activity/FishInfo",
                                                    "activity/Fish", "activity/NvwaInfo", "activity/Nvwa"};

// A whole number of 1 to 9 digits, as a number or as text; -1 otherwise.
int eventsFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (!value.is_string()) return -1;
    const std::string& text = value.get_ref<const std::string&>();
    // all_of accepts an empty text, so emptiness is tested first; at most nine digits, up to
    // 999999999, fit an int and keep stoi from throwing.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoi(text);
}

// A negative or unreadable figure gives the fallback, but a plain 0 is kept: a "next_open_time" of
// "0" means no wait in answerFish, not 3600 seconds.
int eventsFigureOf(const nlohmann::json& object, const char* key, int fallback = 0) {
    if (!object.is_object() || !object.contains(key)) return fallback;
    const int value = eventsFigure(object[key]);
    return value < 0 ? fallback : value;
}

std::string eventsText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    return {};
}

int eventsSecondsUntil(EventsBook::Clock::time_point then, EventsBook::Clock::time_point now) {
    if (then <= now) return 0;
    // Whole seconds, rounded up: a wait that has begun shows its last second until it has passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count();
    // 1 ms left gives 1000 / 1000 = 1, 1000 ms gives 1999 / 1000 = 1, and 1001 ms gives 2.
    return static_cast<int>((left + 999) / 1000);
}

}  // namespace

bool EventsBook::handles(const std::string& path) {
    return std::find(kEventPaths.begin(), kEventPaths.end(), path) != kEventPaths.end();
}

// Needs mutex_ held for as long as the returned reference is used, because reset destroys the
// books. A missing fixture leaves its part at the defaults: without the worship figures visitLimit
// is 0 and the first visit is refused.
EventsBook::Book& EventsBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& tasks,
                                     const std::optional<nlohmann::json>& fish,
                                     const std::optional<nlohmann::json>& nvwa) {
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    if (tasks && tasks->is_object() && tasks->contains("list") && (*tasks)["list"].is_array()) {
        book.tasks = (*tasks)["list"];
    }
    if (fish && fish->is_object()) {
        const int wait = eventsFigureOf(*fish, "f_open_time");
        // Once openAt is set, "activity/FishInfo" works out "f_count" from the clock; openCount is
        // shown just while openAt is unset.
        if (wait > 0) book.openAt = Clock::now() + std::chrono::seconds(wait);
        book.openCount = eventsFigureOf(*fish, "f_count");
    }
    if (nvwa && nvwa->is_object()) {
        book.visits = eventsFigureOf(*nvwa, "f_count");
        book.visitLimit = eventsFigureOf(*nvwa, "f_limit_count");
        book.times = eventsFigureOf(*nvwa, "f_times");
        book.need = eventsFigureOf(*nvwa, "f_need_count");
    }
    return book;
}

std::variant<nlohmann::json, EventRefusal> EventsBook::answerLocked(Book& book, const std::string& path,
                                                                    const nlohmann::json& params,
                                                                    nlohmann::json fixture, Clock::time_point now,
                                                                    const Purses& purses) {
    // value() and erase() by key throw on JSON that is not an object.
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (path == "task/list") {
        nlohmann::json list = nlohmann::json::array();
        for (const nlohmann::json& task : book.tasks) {
            if (task.is_object() && !book.claimed.count(eventsText(task.value("f_id", nlohmann::json())))) {
                list.push_back(task);
            }
        }
        fixture.erase("prizes");
        fixture["list"] = std::move(list);
        return fixture;
    }
    if (path == "task/prize") {
        const nlohmann::json prize = params.is_object() ? params.value("prize", nlohmann::json()) : nlohmann::json();
        // Ids are compared as text further on, so "07" passes this check but does not match a task
        // "7".
        if (!prize.is_string() || eventsFigure(prize) < 1) return EventRefusal{"PARAM_INVALID", "参数错误"};
        const std::string id = prize.get<std::string>();
        const auto task = std::find_if(book.tasks.begin(), book.tasks.end(), [&id](const nlohmann::json& entry) {
            return entry.is_object() && eventsText(entry.value("f_id", nlohmann::json())) == id;
        });
        if (task == book.tasks.end() || book.claimed.count(id)) return EventRefusal{"TASK_NONE", "没有这个任务"};
        if (eventsFigureOf(*task, "f_ret") != 1) return EventRefusal{"TASK_UNDONE", "任务尚未完成"};
        const nlohmann::json prizes = fixture.value("prizes", nlohmann::json::object());
        const nlohmann::json award =
            prizes.is_object() ? prizes.value(id, nlohmann::json::object()) : nlohmann::json::object();
        // A task without an entry in "prizes" gets type 0 and amount 0: it is claimed and pays
        // nothing.
        const int type = eventsFigureOf(award, "f_type");
        const int amount = eventsFigureOf(award, "amount");
        // Both purses are asked even for 0, because the reply carries both totals. Type 8 with
        // amount 50 gives 50 silver and 0 premium currency.
        const long long gold = purses.silver.give(type == 8 ? amount : 0);
        const int money = purses.giveMoney(type == 7 ? amount : 0);
        // Still under the caller's lock, so two calls for one task cannot both pay.
        book.claimed.insert(id);
        fixture.erase("prizes");
        fixture["f_type"] = std::to_string(type);
        fixture["f_gold"] = std::to_string(gold);
        fixture["f_money"] = std::to_string(money);
        return fixture;
    }
    if (path == "activity/FishInfo" || path == "activity/Fish") return answerFish(book, path, std::move(fixture), now);
    if (path == "activity/NvwaInfo") {
        fixture["f_count"] = std::to_string(book.visits);
        fixture["f_limit_count"] = std::to_string(book.visitLimit);
        fixture["f_times"] = std::to_string(book.times);
        fixture["f_need_count"] = std::to_string(book.need);
        return fixture;
    }
    // "activity/Nvwa"
    if (book.visits >= book.visitLimit) return EventRefusal{"NVWA_DONE", "今日已参拜，明日再来吧"};
    // visits counts towards the limit and is not lowered here, while times counts the run and
    // starts over once it is complete.
    ++book.visits;
    ++book.times;
    // Without the test for need > 0, a need of 0 would complete the run on each visit.
    const bool complete = book.need > 0 && book.times >= book.need;
    nlohmann::json prizes = fixture.value("prizes", nlohmann::json::array());
    fixture.erase("prizes");
    fixture["visit"] = {{"f_times", std::to_string(book.times)}, {"f_need_count", std::to_string(book.need)}};
    fixture["list"] = complete && prizes.is_array() ? prizes : nlohmann::json::array();
    // Cleared after the reply is built, so the completing visit of a run of 3 reads 3 of 3, not 0
    // of 3.
    if (complete) book.times = 0;
    return fixture;
}

std::variant<nlohmann::json, EventRefusal> EventsBook::answerFish(Book& book, const std::string& path,
                                                                  nlohmann::json fixture, Clock::time_point now) {
    const int wait = book.openAt ? eventsSecondsUntil(*book.openAt, now) : 0;
    if (path == "activity/FishInfo") {
        fixture["f_open_time"] = std::to_string(wait);
        // Until the first catch the fixture's count; then 1 while the wait runs.
        fixture["f_count"] = std::to_string(book.openAt ? (wait > 0 ? 1 : 0) : book.openCount);
        if (book.pending) {
            // With a rest time of 900, a catch made 125.7 s ago shows 900 - 125 = 775; after 1000
            // s the -100 becomes 1. The catch does not lapse then but stays pending until
            // fishDealt.
            const int left =
                book.restTime -
                static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - book.caughtAt).count());
            fixture["f_rest_time"] = std::to_string(std::max(1, left));
            fixture["f_is_deal"] = "0";
            fixture.update(book.pendingFish);
        } else {
            fixture["f_rest_time"] = "0";
            fixture["f_is_deal"] = "1";
        }
        return fixture;
    }
    // "activity/Fish"
    if (book.pending) return EventRefusal{"FISH_PENDING", "先把钓到的鱼处理掉吧"};
    if (wait > 0) return EventRefusal{"FISH_WAIT", "还没到起钩的时候"};
    const nlohmann::json kinds = fixture.value("fish", nlohmann::json::array({"1"}));
    const nlohmann::json energy = fixture.value("energy", nlohmann::json::object());
    // catches is read before it goes up, so kinds "3" and "5" come out as 3, 5, 3. The emptiness
    // test also keeps the remainder from dividing by zero.
    const std::string kind = kinds.is_array() && !kinds.empty()
                                 ? eventsText(kinds[static_cast<std::size_t>(book.catches) % kinds.size()])
                                 : std::string("1");
    const int next = eventsFigureOf(fixture, "next_open_time", 3600);
    book.restTime = std::max(1, eventsFigureOf(fixture, "rest_time", 900));
    for (const char* key : {"fish", "energy", "next_open_time", "rest_time"}) fixture.erase(key);
    ++book.catches;
    book.pending = true;
    book.caughtAt = now;
    // The wait runs from the catch, not from its being dealt with, so it may be over by the time
    // fishDealt is called.
    book.openAt = now + std::chrono::seconds(next);
    book.pendingFish = {{"f_fish", kind},
                        {"f_get_energy", eventsText(energy.is_object() ? energy.value(kind, nlohmann::json("0"))
                                                                       : nlohmann::json("0"))}};
    fixture.update(book.pendingFish);
    fixture["f_open_time"] = std::to_string(next);
    fixture["f_rest_time"] = std::to_string(book.restTime);
    return fixture;
}

// openAt is left running. A zone without a book is not given one, because bookOf would take that
// empty book as started and skip the fixtures.
void EventsBook::fishDealt(const std::string& zone) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = books_.find(zone);
    if (found == books_.end()) return;
    found->second.pending = false;
    found->second.pendingFish = nlohmann::json::object();
}

void EventsBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

}  // namespace devserver
