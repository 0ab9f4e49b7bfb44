#pragma once
// Recharges of the fixture player, as the stand-in server keeps them between
// calls: one book per zone (its VIP points and whether it ever paid) and the
// orders of every zone by their trade id, forgotten by /__reset. The spirit
// stones stay the goods book's (Goods.h).
//  - "shop/paylist": the fixture's packs, with the zone's "f_pay" (0 until a
//    recharge was credited), "f_vip", "f_pay_points" and "f_max_points";
//  - "api/qrtrade" ("trade": 32 lower-case hex digits, new; "price": a pack's
//    "f_price"): opens the order and answers "f_ret" 1 with the figures the
//    player will have once it is paid: "f_money" (the stones now plus the
//    pack's "f_get_parameter"), "f_vip", "f_pay_points", "f_max_points";
//    "f_ret" 0 for a trade id that is malformed or used, or a price of no pack;
//  - "kit/pay" on the account host (the stand-in channel kit's payment, form
//    fields "order", "price", "name", "uid"): {"ok": true, "outcome": "paid"}
//    for an open order of that price, which becomes paid; a /__control rule
//    on "kit/pay" with "merge": {"outcome": "failed" | "cancelled"} ends it so
//    instead (the order stays open), mode "error" answers {"ok": false};
//    an unknown order is refused;
//  - "api/qrckpay" ("trade"): "f_ret" 1 for a paid order, whose stones and VIP
//    points are credited once (a second check answers 1 again, crediting
//    nothing); "f_ret" 0 for any other;
//  - "api/qrcancel" ("trade"): an open order is given up; answers nothing.
// VIP points are 10 per yuan; a level is reached at 100, 300, 600, 1000,
// 2000, 5000, 10000, 20000, 50000, 100000, 200000 and 500000 points, and
// "f_max_points" is the next of them (the last one at level 12).
//
// Thread-safe: the server's connections call it from their own threads.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tools/devserver/Goods.h"

namespace devserver {

class PayBook {
public:
    static bool handles(const std::string& path);
    // The kit's own path on the account host.
    static bool handlesKit(const std::string& path) { return path == "kit/pay"; }

    // The payload of the call, made from its fixture and the books. `fixtureOf`
    // reads another path's fixture; the goods book holds the spirit stones.
    template <class FixtureOf>
    nlohmann::json answer(const std::string& zone, const std::string& path, const nlohmann::json& params,
                          nlohmann::json fixture, GoodsBook& goods, FixtureOf fixtureOf) {
        std::lock_guard<std::mutex> lock(mutex_);
        Book& book = bookOf(zone, fixtureOf("shop/paylist"));
        if (!fixture.is_object()) fixture = nlohmann::json::object();
        if (path == "api/qrtrade") {
            const std::optional<Order> order = openOrder(zone, book, params, fixtureOf("shop/paylist"));
            if (!order) return refused(std::move(fixture));
            return withFigures(std::move(fixture), book.points + order->points,
                               goods.money(zone, fixtureOf) + order->amount);
        }
        if (path == "api/qrckpay") {
            Order* order = orderOf(params);
            if (!order || order->zone != zone || order->state != State::Paid) return refused(std::move(fixture));
            if (!order->credited) {
                order->credited = true;
                book.points += order->points;
                book.paid = true;
                goods.giveMoney(zone, order->amount, fixtureOf);
            }
            fixture["f_ret"] = 1;
            return fixture;
        }
        if (path == "api/qrcancel") {
            Order* order = orderOf(params);
            if (order && order->zone == zone && order->state == State::Open) order->state = State::Cancelled;
            return fixture;
        }
        // "shop/paylist".
        fixture["f_pay"] = book.paid ? "1" : "0";
        return withFigures(std::move(fixture), book.points, -1);
    }

    // The kit's payment: the fields of its form and the /__control rule for
    // "kit/pay" (an empty object when none); the account host's plain reply.
    nlohmann::json kitPay(const std::map<std::string, std::string>& fields, const nlohmann::json& rule);

    void reset();

    // The VIP level of the points and the points of the next level.
    static int vipOf(int points);
    static int maxPointsOf(int points);

private:
    enum class State { Open, Paid, Cancelled };
    struct Order {
        std::string zone;
        int price = 0;
        int amount = 0;  // spirit stones
        int points = 0;  // VIP points
        State state = State::Open;
        bool credited = false;
    };
    struct Book {
        int points = 0;
        bool paid = false;
    };

    Book& bookOf(const std::string& zone, const std::optional<nlohmann::json>& paylist);
    // A new order of the trade and price, or nothing (see the top of this file).
    std::optional<Order> openOrder(const std::string& zone, const Book& book, const nlohmann::json& params,
                                   const std::optional<nlohmann::json>& paylist);
    Order* orderOf(const nlohmann::json& params);
    static nlohmann::json refused(nlohmann::json fixture);
    // The VIP figures of the points, and "f_money" unless it is -1.
    static nlohmann::json withFigures(nlohmann::json fixture, int points, int money);

    std::mutex mutex_;
    std::map<std::string, Book> books_;
    std::map<std::string, Order> orders_;  // by trade id
};

}  // namespace devserver
