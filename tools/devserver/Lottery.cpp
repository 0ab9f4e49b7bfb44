/*
 * Answers the draw calls from a per-zone book that holds the prices, the free-draw count and a
 * cursor into each path's pool. answer locks, finds or starts the book, brings the free draws up
 * to date, takes the payment and then lets drawCards pick the entries. Stones, score and cards are
 * kept by the other books reached through the context, so replies read those totals back from them
 * after the change.
 */
#include "tools/devserver/Lottery.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

constexpr std::array<const char*, 4> kLotteryPaths = {"lottery/getinfo", "lottery/byPveScore", "lottery/byMoney",
                                                      "lottery/byMoney10"};
// The time the lottery's cards are got, counted up for each card.
constexpr long long kLotteryCardTime = 1710000000;

// A whole number of 1 to 12 digits written as text, or a JSON number; -1 otherwise.
long long lotteryFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return -1;
    const std::string text = value.get<std::string>();
    // The limit of 12 digits keeps stoll within range, so it cannot throw.
    if (text.empty() || text.size() > 12) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoll(text);
}

// Missing, malformed and negative figures all become 0, so callers never see the -1.
long long lotteryFigureOf(const nlohmann::json& record, const char* key) {
    return record.is_object() && record.contains(key) ? std::max(0LL, lotteryFigure(record[key])) : 0;
}

}  // namespace

bool Lottery::handles(const std::string& path) {
    return std::find(kLotteryPaths.begin(), kLotteryPaths.end(), path) != kLotteryPaths.end();
}

// The caller must hold the mutex. The fixture is read only when a zone has no book yet; later
// calls work from the stored figures until reset.
Lottery::Book& Lottery::bookOf(const std::string& zone, const Context& context) {
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    const nlohmann::json info = context.fixtureOf("lottery/getinfo").value_or(nlohmann::json::object());
    book.needA = static_cast<int>(lotteryFigureOf(info, "f_lottery_a_need"));
    book.needB = static_cast<int>(lotteryFigureOf(info, "f_lottery_b_need"));
    book.needC = static_cast<int>(lotteryFigureOf(info, "f_lottery_c_need"));
    // Read only when present, so that a fixture without it keeps the book's default instead of
    // getting 0.
    if (info.is_object() && info.contains("free_interval")) book.freeInterval = lotteryFigureOf(info, "free_interval");
    const nlohmann::json lingshi =
        info.is_object() ? info.value("lingshi", nlohmann::json::object()) : nlohmann::json();
    book.freeUsed = static_cast<int>(lotteryFigureOf(lingshi, "f_count"));
    book.freeLimit = static_cast<int>(lotteryFigureOf(lingshi, "f_limit_count"));
    const bool open = lotteryFigureOf(lingshi, "f_open") == 1;
    // The fixture gives a remaining wait, the book a point in time: at now = 1000 a wait of 600 is
    // stored as 1600, while an open draw is stored as 1000.
    book.openAt = context.now + (open ? 0 : lotteryFigureOf(lingshi, "f_open_time"));
    return book;
}

void Lottery::refresh(Book& book, long long now) {
    // The free draw opened again: a new count of free draws.
    if (book.freeUsed >= book.freeLimit && now >= book.openAt) book.freeUsed = 0;
}

bool Lottery::freeOpen(const Book& book, long long now) { return book.freeUsed < book.freeLimit && now >= book.openAt; }

// The wait goes out as time left, not as the stored point in time, and is "0" while a free draw is
// open. The clamp covers a limit of 0, where the draw stays closed although openAt has passed.
nlohmann::json Lottery::lingshiOf(const Book& book, long long now) {
    const bool open = freeOpen(book, now);
    return {{"f_count", std::to_string(book.freeUsed)},
            {"f_limit_count", std::to_string(book.freeLimit)},
            {"f_open_time", std::to_string(open ? 0 : std::max(0LL, book.openAt - now))},
            {"f_open", open ? "1" : "0"}};
}

// Draws are not random: they walk the pool in order, which keeps replies repeatable. Each drawn
// card is added to the zone's cards, and the reply pairs its system id with the id addCard
// returned.
nlohmann::json Lottery::drawCards(Book& book, const std::string& zone, const std::string& path,
                                  const nlohmann::json& fixture, int count, const Context& context) {
    nlohmann::json list = nlohmann::json::array();
    const nlohmann::json pool = fixture.is_object() ? fixture.value("pool", nlohmann::json::array()) : nlohmann::json();
    if (!pool.is_array() || pool.empty()) return list;
    const nlohmann::json cardFixture = context.fixtureOf("list/list").value_or(nlohmann::json());
    std::size_t& next = book.drawn[path];
    for (int i = 0; i < count; ++i) {
        // The cursor outlives the call and wraps by the remainder: with a pool of 3, ten draws
        // from 0 end at 10, and the next call starts at index 1.
        const nlohmann::json& entry = pool[next++ % pool.size()];
        const std::string systemCardId =
            CardPages::cardId(entry.is_object() ? entry.value("f_id", nlohmann::json()) : nlohmann::json());
        // An entry without an id still uses up a draw, so the list can be shorter than count.
        if (systemCardId.empty()) continue;
        nlohmann::json card = {{"f_system_card_id", systemCardId},
                               {"f_card_level", "1"},
                               {"f_lock", "0"},
                               {"f_star", std::to_string(std::max(1LL, lotteryFigureOf(entry, "f_star")))},
                               {"f_time", std::to_string(kLotteryCardTime + book.gained++)}};
        const std::string id = context.cards ? context.cards->addCard(zone, std::move(card), cardFixture) : "";
        list.push_back({{"f_id", systemCardId}, {"f_player_card_id", id}});
    }
    return list;
}

std::variant<nlohmann::json, GoodsRefusal> Lottery::answer(const std::string& zone, const std::string& path,
                                                           nlohmann::json fixture, const Context& context) {
    // Held while the other books and fixtureOf are called, so none of them may call back into this
    // object: the mutex is not recursive. The caller must supply goods and shop; only cards may be
    // null.
    std::lock_guard<std::mutex> lock(mutex_);
    Book& book = bookOf(zone, context);
    const long long now = context.now;
    // Has to come before freeOpen is asked, or a free draw whose wait is over would still count as
    // used up.
    refresh(book, now);
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    const FixtureOf& fixtureOf = context.fixtureOf;
    nlohmann::json reply = nlohmann::json::object();

    if (path == "lottery/getinfo") {
        // Other members of the fixture pass through unchanged; the interval is taken out, and the
        // figures below replace the fixture's own.
        reply = fixture;
        reply.erase("free_interval");
        reply["f_lottery_a_need"] = std::to_string(book.needA);
        reply["f_lottery_b_need"] = std::to_string(book.needB);
        reply["f_lottery_c_need"] = std::to_string(book.needC);
        reply["f_money"] = std::to_string(context.goods->money(zone, fixtureOf));
        reply["f_pve_score"] = std::to_string(context.shop->pveScore(zone, fixtureOf));
        reply["lingshi"] = lingshiOf(book, now);
        return reply;
    }
    if (path == "lottery/byPveScore") {
        // Payment comes before the draw, so a refusal adds no card and does not move the pool's
        // cursor.
        if (!context.shop->takePveScore(zone, book.needA, fixtureOf)) return GoodsRefusal{"SCORE_SHORT", "仙羽不足"};
        reply["list"] = drawCards(book, zone, path, fixture, 1, context);
        reply["f_pve_score"] = std::to_string(context.shop->pveScore(zone, fixtureOf));
        return reply;
    }
    if (path == "lottery/byMoney") {
        if (freeOpen(book, now)) {
            // The wait starts only with the last free draw: with a limit of 1 and an interval of
            // 600, a draw at 1000 sets openAt to 1600 and the reply's "f_open_time" is "600".
            if (++book.freeUsed >= book.freeLimit) book.openAt = now + book.freeInterval;
        } else if (!context.goods->takeMoney(zone, book.needB, fixtureOf)) {
            return GoodsRefusal{"MONEY_SHORT", "灵石不足"};
        }
        reply["list"] = drawCards(book, zone, path, fixture, 1, context);
        reply["f_open_time"] = lingshiOf(book, now)["f_open_time"];
        reply["f_money"] = std::to_string(context.goods->money(zone, fixtureOf));
        return reply;
    }
    // "lottery/byMoney10"
    if (!context.goods->takeMoney(zone, book.needC, fixtureOf)) return GoodsRefusal{"MONEY_SHORT", "灵石不足"};
    reply["list"] = drawCards(book, zone, path, fixture, 10, context);
    reply["f_money"] = std::to_string(context.goods->money(zone, fixtureOf));
    return reply;
}

// Prices, free draws and cursors start from the fixture again on a zone's next call. Stones, score
// and cards are not touched, as other books hold them.
void Lottery::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

}  // namespace devserver
