#pragma once
// The stand-in game, content and account server that the tests and the demo
// run talk to on 127.0.0.1. One process serves every host; it tells them
// apart by the Host header:
//  - "<zone>.<gameDomain>": the game server of a zone ("qrkw.<gameDomain>",
//    the channel code as the zone, takes the start-up calls);
//  - contentHost: files of the content folders (database files, art), with
//    byte ranges;
//  - accountHost: the account calls; "kit/login" and "kit/register" (form
//    fields "name" and "password") are the channel kit's own, answered in
//    plain JSON {"ok": true, "nick", "uid", "token"} or {"ok": false,
//    "error"}: the uid is fixed by the name, the token new each time;
//    "kit/pay" is the kit's payment (PayBook.h);
//  - any other host (127.0.0.1 itself): treated as a game host without zone.
// Game and account calls speak the request envelope: the form field "d" is
// deciphered into the call's parameters, the reply is {"r","m","c","d"} with
// the payload enciphered and, when the call carried parameters, signed ("u",
// "t", "s" of the call and "k").
//
// Replies come from fixture files: <root>/fixtures/zones/<zone>/<path>.json,
// else <root>/fixtures/<path>.json, else the same with the last path segment
// dropped, and so on ("system/getclientversion/p/qrkw" finds
// "system/getclientversion.json"). A fixture is the payload; a string value
// "${name}" in it becomes the setting of that name, "${now}" the clock in
// seconds. A path may also have a handler of its own: qr/login makes new
// login keys, answers "s_check" "0" unless "sid" is the token the account
// host issued last for "uid" (or the fixture says "0" itself), and answers
// "is_online" "0" to a call with "kick" "1" (the other device is pushed out);
// player/tbcreate checks its card, nick and invite (PlayerCreate.h), refuses
// with {"r":0,"m","c"} or answers the created player with new login keys;
// the goods, purchase, fish and rename calls keep the zone's goods, spirit
// stones and nick between calls (Goods.h), and a login reports the new nick;
// "list/list" answers the zone's cards page by page with the sort codes, and
// "card/lock" and "card/unlock" keep the zone's locks that later pages show,
// and the card picker's lists page the same cards (CardPages.h);
// "card/change" and "pvp/change" keep the zone's teams, which later logins
// and "getteam" replies show (Teams.h); the item pickers' lists and the
// reincarnation list answer their fixtures page by page (ItemPages.h); the
// trial lists and the fight check answer by mode, group and stage, with the
// attempts an "item/reset" added and each "fight/do" and each "HardFight/do"
// that opens a stage 0 used (TrialStages.h); the fight calls answer their
// fixture's script fitted to the team sent (FightScripts.h), "HardFight/do"
// the zone's next stage of three (HardFights.h); "pk/do" a fight against the
// ladder player "pk_uid" names, swapping places on a win (PvpFights.h);
// "card/upgrade", "card/need" and "card/evolve" over the zone's cards with
// the client's formulas (Cultivation.h), with the strengthening calls;
// "weapon/change" and "zhenfa/change" keep what the zone's cards carry, which
// later card lists, team replies and treasure and formation lists show
// (Equipment.h); the bag's goods calls on the goods counts above; the item shop and the limited
// exchange (ShopBook.h); recharges, with the channel kit's "kit/pay" on the
// account host (PayBook.h); the card lottery's draws (Lottery.h); rebirth
// (Rebirth.h) and soul calls (Calling.h); sale, dissolve and summons
// (CardSale.h); friends, friend requests and the search by public id
// (Friends.h); the enemies who beat the player on the ladder, marked when
// they are friends (PvpFights.h); the mailbox, whose unread letters
// "system/Radio" reports (Mailbox.h); the tasks, fishing and goddess worship (Events.h),
// whose catches the goods book eats or packs.
//
// "notice.html" on a game host (GET; the query, "?ver=N", is not looked at)
// answers the page fixtures/notice.html as HTML.
//
// Fixture variants switch replies: fixtures/variants/<name>/<path>.json (and
// variants/<name>/zones/<zone>/...) stands in for the plain fixture while the
// variant is on. Variants are turned on with --variant NAME at start or with
// POST /__variants {"names": [...]} (the last named first), and off by
// /__variants {"names": []} or /__reset. The repository's variants:
// "new_player" (has_player 0), "daily_draw" (f_login_lottery 0), "online"
// (is_online 1), "token_refused" (s_check 0), "old_client" (a higher client
// version), "newer_databases" (both database versions 2; the test serves the
// files), "camp_no_lingshi" (player/camp without spirit stones), "radio_news"
// (system/Radio with every news flag of the top bar but "f_visit_new" and
// "f_call_new"), "radio_quiet" (system/Radio without news texts),
// "getinfo_buffs" (base/getinfo with a fixed server time and both buffs),
// "bad_creation" (player/tbcreate answers a null player), "hard_lose"
// (HardFight/do loses its stage 1), "goods_in_stock" (item/allgoods with
// every goods of the tip dialogs in stock), "auto_fight" (a VIP 3 player,
// and 3 attempts left on the first normal stage), "pvp_team" (a level-20
// player with a PvP team of two cards), "pvp_fighter" (a level-16 player and
// a ladder whose backgrounds are stage backgrounds), "pvp_lose" (pk/do loses),
// "rich_player" (a login with 200000 silver), "reborn_ready" (a rebirth
// ready for its last step), "new_mail" (three unread letters, which
// "system/Radio" reports as new mail), "tutorial" (a new account's game
// through the forced tutorial: the created card alone in the team, an
// experience card, evolution materials, a treasure, a formation, a task to
// claim, a free draw and a letter), "fish_spoils" (packed fish keep 1 s).
// A variant may also change how the content host serves every file, with a
// content.json of its folder: "endless_download" (200 without a length and
// bytes without end), "trickling_download" (the length announced, then one
// byte every 2 s; ranges honoured), "truncated_download" (the length
// announced, half the file sent, the connection closed; a range is served
// whole). A /__control rule for the path takes precedence.
//
// Every path that names a file (fixture or content) is resolved inside its
// folder before anything is opened: absolute paths, "..", NUL bytes,
// backslashes and symbolic links out of the folder are answered 404. Every
// JSON text from outside (the envelope's parameters, a rule) nesting deeper
// than 64 levels is refused as not JSON. Slow clients are cut off (see
// Connection.h).
//
// Test endpoints on every host:
//  - GET /__log: the request log as JSON: [{"seq","method","host","zone",
//    "path","params" (the deciphered parameters or null),"envelope" ("none",
//    "ok", "bad"),"headers" (user-agent, content-type, accept-encoding,
//    range, cookie),"status"}]; bytes that are not UTF-8 (a path may hold
//    any) are printed as U+FFFD;
//  - POST /__reset: forgets the log, every rule, the variants and the issued tokens,
//    and releases the held requests;
//  - POST /__variants {"names": [...]}: the fixture variants on (see above);
//  - POST /__control with a rule as JSON: the next "count" (1) requests to
//    "path" ("*" for any; "host" narrows it) are answered as "mode" says:
//      "ok"         the usual reply ("merge": an object merged into the payload;
//                   with "mergeDeep": true into its objects too, so that
//                   {"player": {"f_gold": "2"}} changes that one figure)
//      "error"      {"r":0,"m":m,"c":c} ("m" left out when not given)
//      "sys0001"    {"r":0,"m":m,"c":"SYS0001"}
//      "badsig"     a signature that does not match
//      "uppersig"   the right signature in upper case
//      "nosig"      no "k" in the payload
//      "badpayload" a "d" that does not decipher
//      "raw"        "status", "contentType", "headers" and the body "body"
//                   (text) or "bodyBase64" (bytes) as given
//      "redirect"   302 to "location"
//      "drop"       the connection closes after the headers and "bytes" (0)
//                   bytes of the body
//    and any mode waits "ms" milliseconds first ("delay" is "ok" with a wait);
//    with "hold": true it waits instead until the request is released
//    (POST /__release), which lets a test decide when a reply goes out;
//    with "trickleMs": N the reply's body (of a game path, a content file or
//    "raw") goes out one byte every N milliseconds, its whole length
//    announced first ("drop" cuts it off instead);
//  - GET /__held: the requests that wait for a release, {"held": [{"id",
//    "host", "path"}]}, in the order they came;
//  - POST /__release {"id": N} releases that request, {} every request
//    waiting now; {"ok": true, "released": count}.
//    A rule whose values have the wrong type or lie out of range ("count"
//    1..1000000, "ms" 0..600000, "trickleMs" 1..600000, "bytes"
//    0..1000000000, "status" 100..599, whole numbers) is refused with 400
//    {"ok":false,"error":<why>}.
// With --tls-cert and --tls-key it speaks https (for the client's certificate
// checks). Nothing secret goes to stdout: one line per request with method, host,
// path and status.

#include "tools/devserver/Connection.h"
#include "tools/devserver/CardPages.h"
#include "tools/devserver/Teams.h"
#include "tools/devserver/Goods.h"
#include "tools/devserver/HardFights.h"
#include "tools/devserver/TrialStages.h"

// The books of the later screens.
// PvP fights and their results.
#include "tools/devserver/PvpFights.h"

// PvP team page, feud log, salary.

// Level-up, evolution, strengthening.
#include "tools/devserver/Cultivation.h"

// Sale, dissolve, souls.
#include "tools/devserver/CardSale.h"

// Rebirth, soul calling.
#include "tools/devserver/Calling.h"
#include "tools/devserver/Rebirth.h"

// Shop, lotteries, recharge.
#include "tools/devserver/PayBook.h"
#include "tools/devserver/Lottery.h"
#include "tools/devserver/ShopBook.h"

// Bag.
#include "tools/devserver/Equipment.h"

// Friends, enemies, mail.
#include "tools/devserver/Friends.h"
#include "tools/devserver/Mailbox.h"

// Help, binding, the adventure hub and its events.
#include "tools/devserver/Events.h"

// The tutorial.
#include "tools/devserver/Tutorial.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

struct Settings {
    std::string desKey;
    std::string userKey;
    std::string gameDomain;
    std::string contentHost;
    std::string accountHost;
    std::string channel;
    nlohmann::json all = nlohmann::json::object();  // every setting, for "${name}"

    // Nothing (and *error says why) when the file is missing, not JSON or lacks a key.
    static std::optional<Settings> load(const std::string& path, std::string* error);
};

struct Rule {
    std::string path = "*";
    std::string host;  // empty: any
    int count = 1;
    std::string mode = "ok";
    nlohmann::json spec = nlohmann::json::object();  // the whole rule as given
};

class Server {
public:
    // root: the folder with fixtures/. With a certificate and key (PEM files)
    // it speaks https only.
    Server(Settings settings, std::string root, std::vector<std::string> contentFolders, bool quiet,
           const std::string& tlsCertificate = {}, const std::string& tlsKey = {},
           const ConnectionLimits& limits = {}, std::vector<std::string> variants = {});

    // A variant's name: 1 to 64 of a-z 0-9 "_" "-".
    static bool validVariant(const std::string& name);
    ~Server();

    // Binds 127.0.0.1:port (0 picks one); answers the port, or -1 (also when
    // the certificate or key could not be read).
    int bind(int port);
    // Serves until stop().
    bool listen();
    // Any thread; also wakes requests that wait.
    void stop();

private:
    struct Call;

    void handle(const httplib::Request& request, httplib::Response& response);
    void handleGame(Call& call, httplib::Response& response);
    void handleContent(Call& call, httplib::Response& response);
    void handleAccount(Call& call, httplib::Response& response);
    std::optional<Rule> takeRule(const std::string& host, const std::string& path);
    void record(const Call& call, int status);
    bool wait(int milliseconds);  // false when stopping
    // Sets the body on the response as the rule's mode and spec say: cut off
    // ("drop", after "bytes"), a byte at a time ("trickleMs"), or whole.
    void sendBody(httplib::Response& response, std::string body, const std::string& type, const std::string& mode,
                  const nlohmann::json& spec);
    // Waits as the rule says ("hold" until released, else "ms"); false when stopping.
    bool waitAsRuled(const Call& call, const nlohmann::json& spec);

    std::optional<nlohmann::json> fixture(const std::string& zone, const std::string& path);
    nlohmann::json substitute(const nlohmann::json& value) const;
    // How the content host serves files under the variants that are on: the
    // first variant's content.json ({"mode": "endless" | "trickle" |
    // "truncate", "ms"}), or an empty object.
    nlohmann::json contentVariant();
    nlohmann::json loginPayload(const Call& call, nlohmann::json payload);
    std::vector<std::string> variants();
    // The zone's card entries as its lists show them now (sales, summons,
    // level-ups and evolutions laid over the card list fixture).
    std::vector<nlohmann::json> zoneCardsNow(const std::string& zone);

    Settings settings_;
    std::string root_;
    std::vector<std::string> contentFolders_;
    bool quiet_;
    std::unique_ptr<httplib::Server> http_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Rule> rules_;
    // Requests held until released, by id; the ids released but not yet woken.
    struct Held {
        std::string host;
        std::string path;
    };
    std::map<long long, Held> held_;
    std::set<long long> released_;
    long long heldSeq_ = 0;
    std::vector<std::string> variants_;  // the first is looked up first
    std::map<std::string, std::string> tokens_;  // uid -> the token issued last
    GoodsBook goods_;
    CardPages cards_;
    Teams teams_;
    TrialStages stages_;
    HardFights hardFights_;
    // The books of the later screens.
    // PvP fights and their results.
    PvpFights pvpFights_;

    // PvP team page, feud log, salary.

    // Level-up, evolution, strengthening.
    Cultivation cultivation_;

    // Sale, dissolve, souls.
    CardSale sale_;

    // Rebirth, soul calling.
    RebirthBook rebirth_;
    CallingBook callingBook_;

    // Shop, lotteries, recharge.
    ShopBook shop_;
    PayBook pay_;
    Lottery lottery_;

    // Bag.
    Equipment equipment_;

    // Friends, enemies, mail.
    FriendsBook friends_;
    MailboxBook mailbox_;

    // Help, binding, the adventure hub and its events.
    EventsBook events_;

    // The tutorial.
    TutorialBook tutorial_;

    nlohmann::json log_ = nlohmann::json::array();
    long long seq_ = 0;
};

}  // namespace devserver
