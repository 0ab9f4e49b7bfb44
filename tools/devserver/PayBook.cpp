/*
 * Keeps recharge orders and each zone's VIP points. An order passes through three calls: openOrder
 * records it as open, kitPay marks it paid, and the check call in the header credits points and
 * stones once. Orders sit in one map across zones, because the kit's payment names only a trade
 * id. The public entry points that touch the books take the mutex; the private helpers expect it
 * held.
 */
#include "tools/devserver/PayBook.h"

#include <algorithm>
#include <array>

namespace devserver {

namespace {

constexpr std::array<const char*, 4> kPayPaths = {"shop/paylist", "api/qrtrade", "api/qrckpay", "api/qrcancel"};
// Must stay in ascending order, as vipOf searches it by halving.
constexpr std::array<int, 12> kPayVipSteps = {100,   300,   600,   1000,   2000,   5000,
                                              10000, 20000, 50000, 100000, 200000, 500000};
constexpr int kPayPointsPerYuan = 10;

// A whole number of 1 to 9 digits written as text, or a JSON number; -1 otherwise.
int payFigure(const nlohmann::json& value) {
    // A JSON number is taken with its sign, so callers clamp or test the result instead of looking
    // for -1 alone.
    if (value.is_number_integer()) return value.get<int>();
    if (!value.is_string()) return -1;
    const std::string text = value.get<std::string>();
    if (text.empty() || text.size() > 9) return -1;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::stoi(text);
}

bool payTradeId(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const std::string text = value.get<std::string>();
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

bool PayBook::handles(const std::string& path) {
    return std::find(kPayPaths.begin(), kPayPaths.end(), path) != kPayPaths.end();
}

// The level is the number of steps at or below the points: 99 gives 0, 100 gives 1, and 300 gives
// 2.
int PayBook::vipOf(int points) {
    return static_cast<int>(std::upper_bound(kPayVipSteps.begin(), kPayVipSteps.end(), points) - kPayVipSteps.begin());
}

int PayBook::maxPointsOf(int points) {
    const int vip = vipOf(points);
    // The level is also the index of the next step: at 300 points, level 2 picks 600. Level 12
    // would run past the end, so it is held at the last index.
    return kPayVipSteps[static_cast<std::size_t>(std::min<int>(vip, kPayVipSteps.size() - 1))];
}

PayBook::Book& PayBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& paylist) {
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    if (paylist && paylist->is_object()) {
        // An unreadable figure comes back as -1 and starts the zone at 0 points.
        book.points = std::max(0, payFigure(paylist->value("f_pay_points", nlohmann::json())));
        book.paid = payFigure(paylist->value("f_pay", nlohmann::json())) > 0;
    }
    return book;
}

// Returns a copy for the reply's figures; the order kept in the map is the one later calls change.
// Nothing is stored when it returns nothing.
std::optional<PayBook::Order> PayBook::openOrder(const std::string& zone, const Book&, const nlohmann::json& params,
                                                 const std::optional<nlohmann::json>& paylist) {
    if (!params.is_object() || !payTradeId(params.value("trade", nlohmann::json()))) return std::nullopt;
    const std::string trade = params["trade"].get<std::string>();
    // Orders are never removed singly, so the id of a paid or cancelled order stays used until
    // reset.
    if (orders_.count(trade)) return std::nullopt;
    const int price = payFigure(params.value("price", nlohmann::json()));
    if (price < 1 || !paylist || !paylist->is_object()) return std::nullopt;
    const nlohmann::json packs = paylist->value("list", nlohmann::json::array());
    for (const nlohmann::json& pack : packs.is_array() ? packs : nlohmann::json::array()) {
        // The first pack with the price wins. A pack without a readable price gives -1 and cannot
        // match, the price being at least 1.
        if (!pack.is_object() || payFigure(pack.value("f_price", nlohmann::json())) != price) continue;
        Order order;
        order.zone = zone;
        order.price = price;
        order.amount = std::max(0, payFigure(pack.value("f_get_parameter", nlohmann::json())));
        // A pack of 30 yuan brings 300 points.
        order.points = price * kPayPointsPerYuan;
        orders_[trade] = order;
        return order;
    }
    return std::nullopt;
}

// The search covers the orders of all zones, so the caller compares the order's zone with its own.
PayBook::Order* PayBook::orderOf(const nlohmann::json& params) {
    if (!params.is_object() || !params.contains("trade") || !params["trade"].is_string()) return nullptr;
    const auto found = orders_.find(params["trade"].get<std::string>());
    return found == orders_.end() ? nullptr : &found->second;
}

nlohmann::json PayBook::refused(nlohmann::json fixture) {
    fixture["f_ret"] = 0;
    return fixture;
}

nlohmann::json PayBook::withFigures(nlohmann::json fixture, int points, int money) {
    // A negative amount means the caller is only listing packs, and "f_ret" and "f_money" are left
    // as the fixture has them.
    if (money >= 0) {
        fixture["f_ret"] = 1;
        fixture["f_money"] = std::to_string(money);
    }
    fixture["f_vip"] = std::to_string(vipOf(points));
    fixture["f_pay_points"] = std::to_string(points);
    fixture["f_max_points"] = std::to_string(maxPointsOf(points));
    return fixture;
}

// Only the order's state changes here; stones and points wait for the player's check call, so this
// needs neither the zone's book nor the goods book.
nlohmann::json PayBook::kitPay(const std::map<std::string, std::string>& fields, const nlohmann::json& rule) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto field = [&fields](const char* key) {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    };
    // Tested before the order is looked up, so a forced error leaves the order as it was.
    if (rule.is_object() && rule.value("mode", std::string()) == "error") {
        return {{"ok", false}, {"error", rule.value("m", std::string("支付失败"))}};
    }
    const auto found = orders_.find(field("order"));
    // Paid and cancelled orders get the same answer as unknown ones, so an order cannot be paid
    // twice.
    if (found == orders_.end() || found->second.state != State::Open) {
        return {{"ok", false}, {"error", "没有这个订单"}};
    }
    Order& order = found->second;
    // A missing field reads as empty text and then -1, which no order's price equals.
    if (payFigure(field("price")) != order.price) return {{"ok", false}, {"error", "金额不符"}};
    std::string outcome = "paid";
    if (rule.is_object() && rule.contains("merge") && rule["merge"].is_object()) {
        const nlohmann::json said = rule["merge"].value("outcome", nlohmann::json("paid"));
        // Any other outcome in the rule counts as "paid".
        if (said.is_string() && (said == "failed" || said == "cancelled")) outcome = said.get<std::string>();
    }
    // After "failed" or "cancelled" the order stays open and can be paid in another try.
    if (outcome == "paid") order.state = State::Paid;
    return {{"ok", true}, {"outcome", outcome}};
}

void PayBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
    orders_.clear();
}

}  // namespace devserver
