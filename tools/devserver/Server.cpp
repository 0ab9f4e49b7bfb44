/*
 * Runs the local HTTP server that stands in for the game's hosts. Requests to the "/__" paths
 * steer a test run; the rest are sorted by their Host header into content files, the account kit
 * and game calls. A game call has its parameters opened, may be altered by a queued rule, gets the
 * fixture of its path, passes that payload through the books in a fixed order, and is signed,
 * sealed and logged. mutex_ guards the log, rules, held calls, variants and tokens. Calls run on
 * the connections' threads; bind() must come before listen().
 */
#include "tools/devserver/Server.h"

#include "tools/devserver/Crypto.h"
#include "tools/devserver/FightScripts.h"
#include "tools/devserver/Input.h"
#include "tools/devserver/ItemPages.h"
#include "tools/devserver/PlayerCreate.h"

// The books of the later screens.
// PvP fights and their results.
#include "tools/devserver/PvpFights.h"

// PvP team page, feud log, salary.

// Level-up, evolution, strengthening.

// Sale, dissolve, souls.

// Rebirth, soul calling.
#include <cstdlib>

// Shop, lotteries, recharge.
#include "tools/devserver/ShopBook.h"

// Bag.

// Friends, enemies, mail.

// Help, binding, the adventure hub and its events.

// The tutorial.
#include "tools/devserver/Tutorial.h"

#include <httplib.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <variant>

namespace devserver {

namespace {

std::string lowerCase(std::string text) {
    // std::tolower is defined for unsigned char values, so a byte above 127 has to be converted
    // before the call.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Binary mode keeps the bytes as they are on disk, which content lengths and ranges rely on. A
// file that cannot be opened gives nothing; an empty file gives an empty text.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string hostWithoutPort(const std::string& host) {
    // A bracketed IPv6 host has colons of its own, so it is cut after the bracket; any other host
    // loses what follows its last colon, "zone:8080" becoming "zone".
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    const auto colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

// -1 marks a character that is no hex digit, which formDecode() uses to tell an escape from a
// plain percent sign.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "%XX" is a byte, "+" a space.
std::string formDecode(const std::string& text) {
    // An incomplete or wrong escape is kept as it was sent: "100%" and "%4G" come out unchanged,
    // while "%41" becomes 4 * 16 + 1 = 65, the letter A.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Looks through the form for the first field of this name. The body is split before it is decoded,
// so an escaped "&" or "=" inside a value does not cut it. In "a=1&b" the field "b" is there with
// an empty text, while "c" gives nothing.
std::optional<std::string> formField(const std::string& body, const std::string& name) {
    std::size_t at = 0;
    while (at <= body.size()) {
        std::size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(at, end - at);
        // Only the first "=" separates name and value, so the padding at the end of a Base64 value
        // survives.
        const std::size_t eq = pair.find('=');
        if (formDecode(pair.substr(0, eq)) == name) {
            return eq == std::string::npos ? std::string() : formDecode(pair.substr(eq + 1));
        }
        at = end + 1;
    }
    return std::nullopt;
}

// Two digits come out for each byte, so 16 bytes make a text of 32.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string nowSeconds() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// The request headers copied into the log; others do not appear there.
const std::vector<std::string> kLoggedHeaders = {"user-agent", "content-type", "accept-encoding", "range", "cookie"};

// The status and headers a "raw" rule describes, set on the response; answers
// the rule's body.
std::string rawReply(const nlohmann::json& spec, httplib::Response& response) {
    std::string body = spec.value("body", std::string());
    // "bodyBase64" takes the place of "body" when both are given, for bytes a JSON text cannot
    // carry. One that cannot be decoded leaves the body empty.
    if (spec.contains("bodyBase64")) body = base64Decode(spec.value("bodyBase64", std::string())).value_or("");
    if (spec.contains("headers") && spec["headers"].is_object()) {
        for (auto it = spec["headers"].begin(); it != spec["headers"].end(); ++it) {
            response.set_header(it.key().c_str(), textOf(it.value()).c_str());
        }
    }
    response.status = spec.value("status", 200);
    return body;
}

// Text for one line of stdout: printable ASCII as it is, any other byte (a
// line break, a byte that is not UTF-8) as %XX, so a request can neither
// break the line nor garble the output.
std::string printable(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        // The percent sign is escaped too, so a "%0A" already in a path shows as "%250A" and
        // differs from a real line break, which shows as "%0A".
        if (c >= 0x20 && c < 0x7f && c != '%') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

// Why a rule cannot be kept, or nothing. Numbers are whole and in range (a
// 1e30 or a -1 would not fit where it is used), texts are texts.
std::string ruleProblem(const nlohmann::json& spec) {
    // The bounds are inclusive. A key that is absent is fine; its default is chosen where the rule
    // is used.
    static const struct {
        const char* name;
        long long least;
        long long most;
    } numbers[] = {{"count", 1, 1000000},
                   {"ms", 0, 600000},
                   {"trickleMs", 1, 600000},
                   {"bytes", 0, 1000000000},
                   {"status", 100, 599}};
    for (const auto& field : numbers) {
        if (!spec.contains(field.name)) continue;
        const nlohmann::json& value = spec[field.name];
        bool fits = false;
        // The JSON library also counts unsigned numbers as integers, so they are handled first.
        // The upper bound is checked before the conversion to a signed type, so a huge number
        // cannot wrap round to a small one. A number with a fraction or an exponent is stored as a
        // float, matches neither branch and is refused.
        if (value.is_number_unsigned()) {
            const auto number = value.get<unsigned long long>();
            fits = number <= static_cast<unsigned long long>(field.most) && static_cast<long long>(number) >= field.least;
        } else if (value.is_number_integer()) {
            const auto number = value.get<long long>();
            fits = number >= field.least && number <= field.most;
        }
        if (!fits) {
            return std::string("\"") + field.name + "\" must be a whole number from " + std::to_string(field.least) +
                   " to " + std::to_string(field.most) + ", not " + value.dump();
        }
    }
    // The handlers read these keys with value() and a text default, which throws on a value of
    // another kind; checking here turns that into a clear 400 when the rule is sent.
    for (const char* name : {"path", "host", "mode", "c", "body", "bodyBase64", "contentType", "location"}) {
        if (spec.contains(name) && !spec[name].is_string()) return std::string("\"") + name + "\" must be text";
    }
    for (const char* name : {"hold", "mergeDeep"}) {
        if (spec.contains(name) && !spec[name].is_boolean()) return std::string("\"") + name + "\" must be true or false";
    }
    for (const char* name : {"merge", "headers"}) {
        if (spec.contains(name) && !spec[name].is_object()) return std::string("\"") + name + "\" must be an object";
    }
    return {};
}

// Each entry of `patch` into `target`; deep, an object into the object of the
// same key (a value of another kind is replaced).
void mergeInto(nlohmann::json& target, const nlohmann::json& patch, bool deep) {
    // Take {"a":{"x":1}} and the patch {"a":{"y":2}}. Deep, "a" ends with both x and y; otherwise
    // it is replaced and holds y alone. A key the target lacks is created first, and a null in the
    // patch is stored as null, not taken as a deletion.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        nlohmann::json& slot = target[it.key()];
        if (deep && it->is_object() && slot.is_object()) {
            mergeInto(slot, *it, true);
        } else {
            slot = *it;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings

std::optional<Settings> Settings::load(const std::string& path, std::string* error) {
    // Gives nothing on the first problem found. `error` may be null when the caller does not want
    // the reason.
    const auto text = readFile(path);
    if (!text) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    // Text that is not JSON becomes null here, so it fails the same check as JSON that is no
    // object.
    const nlohmann::json json = parseJson(*text).value_or(nullptr);
    if (!json.is_object()) {
        if (error) *error = path + " is not a JSON object";
        return std::nullopt;
    }
    Settings settings;
    // The whole file is kept, beyond the six settings below, because substitute() looks up the
    // names written in fixtures here.
    settings.all = json;
    const std::pair<const char*, std::string*> keys[] = {
        {"desKey", &settings.desKey},         {"userKey", &settings.userKey},
        {"gameDomain", &settings.gameDomain}, {"contentHost", &settings.contentHost},
        {"accountHost", &settings.accountHost}, {"channel", &settings.channel},
    };
    // Each of these six must be present as text; none has a default.
    for (const auto& [key, field] : keys) {
        if (!json.contains(key) || !json[key].is_string()) {
            if (error) *error = path + " lacks the text setting \"" + key + "\"";
            return std::nullopt;
        }
        *field = json[key].get<std::string>();
    }
    // handle() lowers the Host header before comparing, so the configured hosts have to be lower
    // case too.
    settings.gameDomain = lowerCase(settings.gameDomain);
    settings.contentHost = lowerCase(settings.contentHost);
    settings.accountHost = lowerCase(settings.accountHost);
    return settings;
}

// ---------------------------------------------------------------------------
// One request on its way through the server.

struct Server::Call {
    // Everything record() needs is gathered here as the call is worked on, so each way out of a
    // handler can log it with the status alone.
    std::string method;
    std::string host;
    // What stands before the game domain in the host; empty for a host outside it or the bare
    // domain.
    std::string zone;
    std::string path;  // without the leading "/"
    nlohmann::json params;  // deciphered parameters, null when none
    // "none" without a POST body, "ok" when the field "d" was opened, "bad" when it was missing or
    // could not be. "ok" later decides whether an ordinary reply is signed.
    std::string envelope = "none";
    nlohmann::json headers = nlohmann::json::object();
    // Borrowed from the HTTP library for the length of handle(); it must not be kept by a body
    // provider that runs later.
    const httplib::Request* request = nullptr;
};

// Takes over the settings and registers all handlers; nothing is served until bind() and listen()
// are called. The control paths are registered ahead of the two catch-all patterns.
Server::Server(Settings settings, std::string root, std::vector<std::string> contentFolders, bool quiet,
               const std::string& tlsCertificate, const std::string& tlsKey, const ConnectionLimits& limits,
               std::vector<std::string> variants)
    : settings_(std::move(settings)),
      root_(std::move(root)),
      contentFolders_(std::move(contentFolders)),
      quiet_(quiet),
      http_(makeServer(limits, tlsCertificate, tlsKey)),
      variants_(std::move(variants)) {
    httplib::Server& http = *http_;
    // Byte ranges are answered by the content handler itself, exactly as asked.
    http.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        // The library would otherwise cut the body to the parsed ranges itself, on top of the cut
        // handleContent() makes from the raw header. The request arrives as const, hence the cast.
        const_cast<httplib::Request&>(request).ranges.clear();
        limitChunkedBody(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        // This is where a fixture that is not JSON ends up: fixture() throws, and the test reads
        // the file's name in the text of a 500.
        std::string what = "internal error";
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        response.status = 500;
        response.set_content(what, "text/plain; charset=utf-8");
    });

    http.Get("/__log", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Paths and headers may hold any bytes; invalid UTF-8 is replaced rather than thrown on.
        response.set_content(log_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             "application/json; charset=utf-8");
    });
    http.Post("/__reset", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Brings the server back to an empty state: log, queued rules, variants, tokens and the
        // books kept for the zones. The counters behind "seq" and the held ids run on, so an id
        // from before the reset cannot name a later call.
        log_ = nlohmann::json::array();
        rules_.clear();
        // Held calls are released, not removed. Each one is still waiting in waitAsRuled() for its
        // id to appear in released_, and takes itself out of both collections when it wakes.
        for (const auto& entry : held_) released_.insert(entry.first);
        wake_.notify_all();
        variants_.clear();
        tokens_.clear();
        goods_.reset();
        cards_.reset();
        stages_.reset();
        hardFights_.reset();
        teams_.reset();
        pvpFights_.reset();
        cultivation_.reset();
        equipment_.reset();
        shop_.reset();
        pay_.reset();
        lottery_.reset();
        rebirth_.reset();
        callingBook_.reset();
        sale_.reset();
        friends_.reset();
        mailbox_.reset();
        events_.reset();
        // The tutorial.
        tutorial_.reset();
        response.set_content("{\"ok\":true}", "application/json");
    });
    http.Post("/__variants", [this](const httplib::Request& request, httplib::Response& response) {
        const nlohmann::json spec = parseJson(request.body).value_or(nullptr);
        // A body that is not an object leaves `names` null, which fails the array check just below
        // and is answered with 400.
        const nlohmann::json names = spec.is_object() ? spec.value("names", nlohmann::json()) : nlohmann::json();
        std::vector<std::string> chosen;
        bool ok = names.is_array() && names.size() <= 16;
        for (const nlohmann::json& name : ok ? names : nlohmann::json::array()) {
            if (!name.is_string() || !validVariant(name.get<std::string>())) {
                ok = false;
                break;
            }
            // Inserting at the front reverses the list: for ["a","b"] the result is b, a.
            // fixture() asks the variants in this order, so the one named last wins.
            chosen.insert(chosen.begin(), name.get<std::string>());
        }
        if (!ok) {
            response.status = 400;
            response.set_content(
                nlohmann::json{{"ok", false}, {"error", "\"names\" must be a list of at most 16 variant names"}}.dump(),
                "application/json");
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // The new list replaces the old one as a whole, and only after all names passed; an empty
        // list switches the variants off.
        variants_ = std::move(chosen);
        response.set_content("{\"ok\":true}", "application/json");
    });
    http.Post("/__control", [this](const httplib::Request& request, httplib::Response& response) {
        static const std::vector<std::string> modes = {"ok",     "delay",      "error", "sys0001",  "badsig", "uppersig",
                                                       "nosig",  "badpayload", "raw",   "redirect", "drop"};
        // Malformed JSON becomes null and is reported by the object check below.
        const nlohmann::json spec = parseJson(request.body).value_or(nullptr);
        Rule rule;
        std::string problem;
        if (!spec.is_object()) {
            problem = "the rule is not a JSON object (of at most " + std::to_string(kMaxJsonDepth) + " levels)";
        } else if (problem = ruleProblem(spec); problem.empty()) {
            // Filled in only after ruleProblem() has passed the kinds and ranges, so these reads
            // cannot throw on a wrong type. The leading slash is dropped because Call::path has
            // none, and the host is lowered as Call::host is. Without a path the rule fits any
            // path, without a host any host, and without a count it serves once.
            rule.spec = spec;
            rule.path = spec.value("path", std::string("*"));
            if (!rule.path.empty() && rule.path.front() == '/') rule.path.erase(0, 1);
            rule.host = lowerCase(spec.value("host", std::string()));
            rule.mode = spec.value("mode", std::string("ok"));
            rule.count = spec.value("count", 1);
            if (std::find(modes.begin(), modes.end(), rule.mode) == modes.end()) problem = "unknown mode " + rule.mode;
        }
        if (!problem.empty()) {
            response.status = 400;
            response.set_content(nlohmann::json{{"ok", false}, {"error", problem}}.dump(), "application/json");
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Rules queue in the order they are sent, and takeRule() uses the oldest that fits.
        rules_.push_back(std::move(rule));
        response.set_content("{\"ok\":true}", "application/json");
    });
    http.Get("/__held", [this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex_);
        nlohmann::json held = nlohmann::json::array();
        for (const auto& [id, call] : held_) {
            // A call that was released but whose thread has not woken yet is still in held_, so it
            // is left out here.
            if (!released_.count(id)) held.push_back({{"id", id}, {"host", call.host}, {"path", call.path}});
        }
        response.set_content(nlohmann::json{{"held", held}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             "application/json; charset=utf-8");
    });
    http.Post("/__release", [this](const httplib::Request& request, httplib::Response& response) {
        // An empty body stands for "{}", which releases all held calls.
        const nlohmann::json spec = parseJson(request.body.empty() ? "{}" : request.body).value_or(nullptr);
        if (!spec.is_object() || (spec.contains("id") && !spec["id"].is_number_integer())) {
            response.status = 400;
            response.set_content(nlohmann::json{{"ok", false}, {"error", "the body must be {} or {\"id\": N}"}}.dump(),
                                 "application/json");
            return;
        }
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& entry : held_) {
                // Skipping calls already released keeps the count right when two releases come
                // close together.
                if (released_.count(entry.first)) continue;
                if (spec.contains("id") && spec["id"].get<long long>() != entry.first) continue;
                released_.insert(entry.first);
                ++count;
            }
        }
        // Waking comes after the lock is given up, so the held threads can take it at once. An id
        // that is not held is no error: the reply says 0 released.
        wake_.notify_all();
        response.set_content(nlohmann::json{{"ok", true}, {"released", count}}.dump(), "application/json");
    });
    // The library tries patterns in the order they were registered, so these come last; ahead of
    // the control paths they would swallow them.
    auto any = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    http.Get(".*", any);
    http.Post(".*", any);
}

Server::~Server() = default;

// An HTTP server that could not be set up reports -1 here instead of failing later in listen().
int Server::bind(int port) {
    if (!http_->is_valid()) return -1;
    return bindLoopback(*http_, port);
}

bool Server::listen() { return http_->listen_after_bind(); }

void Server::stop() {
    {
        // The flag is set under the lock that the waits test it under, so no thread can check it,
        // miss the change and then sleep through the notification. Waking the waits before
        // stopping the HTTP server matters, as a held call could otherwise keep its thread for up
        // to ten minutes.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    http_->stop();
}

// Holds or delays the call as its rule says, "hold" taking precedence over "ms". False means the
// server is stopping, and the callers then answer 503.
bool Server::waitAsRuled(const Call& call, const nlohmann::json& spec) {
    if (spec.value("hold", false)) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The id is entered under the same lock the wait uses, so a release cannot slip in
        // between. The wait gives the lock up while it sleeps, which lets /__held list the call
        // and /__release free it.
        const long long id = ++heldSeq_;
        held_[id] = {call.host, call.path};
        // A test that never releases it still gets its server back: the hold
        // ends with the server, or after ten minutes at the most.
        wake_.wait_for(lock, std::chrono::minutes(10), [&] { return stopping_ || released_.count(id) > 0; });
        // Both collections are cleaned whichever way the wait ended, by release, timeout or stop,
        // so a finished call is no longer listed.
        held_.erase(id);
        released_.erase(id);
        return !stopping_;
    }
    if (spec.contains("ms") && spec["ms"].is_number()) return wait(spec["ms"].get<int>());
    return true;
}

void Server::sendBody(httplib::Response& response, std::string body, const std::string& type, const std::string& mode,
                      const nlohmann::json& spec) {
    // Dropping takes precedence over trickling. The full length is announced, `keep` bytes are
    // sent and false ends the transfer, so the client sees a body shorter than promised: with
    // "bytes" 10 and a body of 50, it gets 10 and a closed connection. Without "bytes" it gets
    // none.
    if (mode == "drop") {
        const std::size_t keep = std::min<std::size_t>(spec.value("bytes", 0), body.size());
        response.set_content_provider(body.size(), type,
                                      [body, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset < keep) sink.write(body.data() + offset, keep - offset);
                                          return false;
                                      });
    } else if (spec.contains("trickleMs") && !body.empty()) {
        // The body is copied into the provider, because the library calls it after the handler has
        // returned. Each call waits and then sends a single byte, so 5 bytes at 200 ms take about
        // a second. A stopping server ends the transfer.
        const int every = spec["trickleMs"].get<int>();
        response.set_content_provider(body.size(), type,
                                      [this, body, every](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset >= body.size() || !wait(every)) return false;
                                          return sink.write(body.data() + offset, 1);
                                      });
    } else {
        response.set_content(std::move(body), type);
    }
}

// True when the time has passed, false as soon as the server stops. A wait of 0 therefore works as
// a check for stopping.
bool Server::wait(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

// Finds the oldest rule that fits and uses it up by one: a rule with count 2 serves two calls and
// goes with the second. The copy is made before the erase, which would end the life of the entry
// it comes from.
std::optional<Rule> Server::takeRule(const std::string& host, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if ((it->path == "*" || it->path == path) && (it->host.empty() || it->host == host)) {
            Rule rule = *it;
            if (--it->count <= 0) rules_.erase(it);
            return rule;
        }
    }
    return std::nullopt;
}

void Server::record(const Call& call, int status) {
    {
        // The number is drawn under the same lock as the append, so the order of the log matches
        // "seq" even with calls on several threads.
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back({{"seq", ++seq_},
                        {"method", call.method},
                        {"host", call.host},
                        {"zone", call.zone},
                        {"path", call.path},
                        {"params", call.params},
                        {"envelope", call.envelope},
                        {"headers", call.headers},
                        {"status", status}});
    }
    if (!quiet_) {
        // Method, host and path only: parameters and the form field stay out of the output.
        std::cout << printable(call.method) << " " << printable(call.host) << " /" << printable(call.path) << " "
                  << status << std::endl;
    }
}

// Fills in the Call and picks the handler by host. A host that is none of the configured ones
// counts as a game call without a zone, and so do paths of the account host outside "kit/".
void Server::handle(const httplib::Request& request, httplib::Response& response) {
    Call call;
    call.request = &request;
    call.method = request.method;
    call.host = lowerCase(hostWithoutPort(request.get_header_value("Host")));
    call.path = request.path.empty() || request.path.front() != '/' ? request.path : request.path.substr(1);
    for (const std::string& name : kLoggedHeaders) {
        if (request.has_header(name.c_str())) call.headers[name] = request.get_header_value(name.c_str());
    }
    // The leading dot makes sure that a whole label was matched. With the domain "game.test",
    // "s1.game.test" gives the zone "s1", while "mygame.test" and the bare domain give none.
    const std::string suffix = "." + settings_.gameDomain;
    if (call.host.size() > suffix.size() &&
        call.host.compare(call.host.size() - suffix.size(), suffix.size(), suffix) == 0) {
        call.zone = call.host.substr(0, call.host.size() - suffix.size());
    }
    if (call.host == settings_.contentHost) {
        handleContent(call, response);
    } else if (call.host == settings_.accountHost && call.path.rfind("kit/", 0) == 0) {
        handleAccount(call, response);
    } else {
        handleGame(call, response);
    }
}

// ---------------------------------------------------------------------------
// Fixtures: the reply of a game path is one file, fixtures/<path>.json (or
// fixtures/zones/<zone>/<path>.json for one zone), so a new call needs only
// its file; nothing here lists the paths. Files are looked up only inside the
// fixtures folder (see resolveInside).

bool Server::validVariant(const std::string& name) {
    // The name becomes a folder in a fixture path, so slashes and dots are excluded along with
    // everything outside these characters.
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Returns a copy, so callers can go through the list without holding the lock while /__variants
// replaces it.
std::vector<std::string> Server::variants() {
    std::lock_guard<std::mutex> lock(mutex_);
    return variants_;
}

// The zone's full card list as it now stands: the cards the card book has for it, started from
// "list/list", with the cultivation book's changes laid over them. The reply's equipment and the
// set of valid card ids are worked out from it.
std::vector<nlohmann::json> Server::zoneCardsNow(const std::string& zone) {
    const nlohmann::json page = cultivation_.withChanges(
        zone, {{"list", cards_.zoneCards(zone, fixture(zone, "list/list").value_or(nlohmann::json()))}},
        fixture(zone, "card/upgrade").value_or(nlohmann::json()));
    return page.at("list").get<std::vector<nlohmann::json>>();
}

std::optional<nlohmann::json> Server::fixture(const std::string& zone, const std::string& path) {
    const std::filesystem::path base = std::filesystem::path(root_) / "fixtures";
    // The variants are read once, so a change during the search cannot mix two settings in one
    // answer.
    const std::vector<std::string> on = variants();
    // A path refused as a whole is not shortened into one that is not ("a/../.." to "a").
    std::string candidate = normalPath(path).value_or("");
    // Each round tries the candidate in all its places and then drops its last part, so
    // "card/upgrade/12" falls back to "card/upgrade" and then to "card". The search ends with
    // nothing when no slash is left.
    for (;;) {
        if (candidate.empty()) return std::nullopt;
        std::vector<std::string> names;
        // A host with several labels is fine as a zone, but one holding a slash would add folders
        // to the path, so it is treated as no zone.
        const bool zoned = !zone.empty() && zone.find('/') == std::string::npos;
        for (const std::string& variant : on) {
            if (zoned) names.push_back("variants/" + variant + "/zones/" + zone + "/" + candidate + ".json");
            names.push_back("variants/" + variant + "/" + candidate + ".json");
        }
        // The order runs from special to general: for each variant its zone file and then its
        // common file, after them the zone's own file, and last the plain one.
        if (zoned) names.push_back("zones/" + zone + "/" + candidate + ".json");
        names.push_back(candidate + ".json");
        for (const std::string& name : names) {
            const std::optional<std::filesystem::path> file = resolveInside(base, name);
            if (!file) continue;
            if (auto text = readFile(*file)) {
                // The first file that can be read decides. When it is broken the search does not
                // go on to a more general file, which would hide the mistake in the fixture.
                const std::optional<nlohmann::json> value = parseJson(*text);
                if (!value) throw std::runtime_error("fixture " + file->string() + " is not JSON");
                // Placeholders are filled in at each load, so "${now}" is the time of this call.
                return substitute(*value);
            }
        }
        const auto slash = candidate.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        candidate.erase(slash);
    }
}

nlohmann::json Server::contentVariant() {
    const std::filesystem::path base = std::filesystem::path(root_) / "fixtures";
    // The first variant with a readable "content.json" that holds an object decides how content is
    // served; without one the empty object means plain serving.
    for (const std::string& variant : variants()) {
        const std::optional<std::filesystem::path> file = resolveInside(base, "variants/" + variant + "/content.json");
        if (!file) continue;
        if (auto text = readFile(*file)) {
            const nlohmann::json value = parseJson(*text).value_or(nullptr);
            if (value.is_object()) return value;
        }
    }
    return nlohmann::json::object();
}

nlohmann::json Server::substitute(const nlohmann::json& value) const {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The placeholder has to be the whole text. "${now}" has 6 characters, so 3 are taken from
        // position 2, "now"; "at ${now}" stays as it is.
        if (text.size() > 3 && text.compare(0, 2, "${") == 0 && text.back() == '}') {
            const std::string name = text.substr(2, text.size() - 3);
            if (name == "now") return nowSeconds();
            // The setting goes in with its own JSON kind and is not searched for further
            // placeholders. An unknown name falls through and the text is kept.
            if (settings_.all.contains(name)) return settings_.all[name];
        }
        return value;
    }
    if (value.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = substitute(it.value());
        return out;
    }
    if (value.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : value) out.push_back(substitute(item));
        return out;
    }
    return value;
}

nlohmann::json Server::loginPayload(const Call& call, nlohmann::json payload) {
    // A new login: new keys "u" and "t"; "s" is the zone asked for.
    if (!payload.is_object()) payload = nlohmann::json::object();
    // Without parameters an empty object stands in, so the lookups below find nothing rather than
    // fail.
    const nlohmann::json& params = call.params.is_object() ? call.params : nlohmann::json::object();
    auto param = [&](const char* key) { return params.contains(key) ? textOf(params[key]) : std::string(); };
    payload["u"] = randomHex(16);
    payload["t"] = nowSeconds();
    payload["s"] = params.contains("s") ? param("s") : call.zone;
    // The channel token must be the one the account host issued for the uid.
    if (textOf(payload.value("s_check", nlohmann::json("1"))) == "1") {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reached when the fixture says "1" or nothing about "s_check"; a fixture with another
        // value keeps it, so a refused check can be scripted. The result is "1" only if the uid
        // has a token from handleAccount() and the "sid" sent is that same, non-empty text.
        const auto issued = tokens_.find(param("uid"));
        payload["s_check"] = issued != tokens_.end() && !param("sid").empty() && issued->second == param("sid") ? "1" : "0";
    }
    // A player who confirmed logging in anyway pushes the other device out.
    if (textOf(payload.value("is_online", nlohmann::json("0"))) == "1" && param("kick") == "1") payload["is_online"] = "0";
    return payload;
}

void Server::handleAccount(Call& call, httplib::Response& response) {
    // The kit's calls carry a plain form, not the sealed field of the game calls, and their
    // replies are plain JSON too.
    const httplib::Request& request = *call.request;
    const std::string name = formField(request.body, "name").value_or("");
    const std::string password = formField(request.body, "password").value_or("");
    // The password stays out of the log.
    call.params = {{"name", name}};
    // Kit refusals also travel with status 200; the client reads "ok" in the body.
    auto answer = [&](const nlohmann::json& reply) {
        response.status = 200;
        response.set_content(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                             "application/json; charset=utf-8");
        record(call, 200);
    };
    // Shop, lotteries, recharge: the kit's payments.
    if (request.method == "POST" && PayBook::handlesKit(call.path)) {
        // The payment's fields replace the name in the logged parameters. A field that was not
        // sent is passed on as an empty text.
        std::map<std::string, std::string> fields;
        for (const char* key : {"order", "price", "name", "uid"}) {
            fields[key] = formField(request.body, key).value_or("");
        }
        call.params = fields;
        // The rule's whole spec goes to the payment book, whatever its mode, and an empty object
        // when no rule fits.
        const std::optional<Rule> rule = takeRule(call.host, call.path);
        answer(pay_.kitPay(fields, rule ? rule->spec : nlohmann::json::object()));
        return;
    }
    if (request.method != "POST" || (call.path != "kit/login" && call.path != "kit/register")) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        record(call, 404);
        return;
    }
    // Only the mode "error" has an effect on a login or registration, but a rule of another mode
    // that fits is used up as well.
    if (const std::optional<Rule> rule = takeRule(call.host, call.path); rule && rule->mode == "error") {
        answer({{"ok", false}, {"error", rule->spec.value("m", std::string("refused"))}});
        return;
    }
    if (name.empty() || name.size() > 64 || password.empty() || password.size() > 128) {
        answer({{"ok", false}, {"error", "a name of 1 to 64 bytes and a password of 1 to 128 bytes"}});
        return;
    }
    // The same name is always the same member.
    const std::string uid = std::to_string(100000 + std::stoul(md5Hex(name).substr(0, 6), nullptr, 16) % 900000);
    // The uid has six digits: the first six hex digits of the name's MD5, taken modulo 900000,
    // plus 100000. For "0f4240" that is 1000000, then 100000, then the uid 200000. The token in
    // contrast is new each time.
    const std::string token = randomHex(16);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A later login replaces the token, so the "s_check" of loginPayload() then fails for the
        // earlier one.
        tokens_[uid] = token;
    }
    answer({{"ok", true}, {"nick", name}, {"uid", uid}, {"token", token}});
}

void Server::handleGame(Call& call, httplib::Response& response) {
    const httplib::Request& request = *call.request;
    // Opening the parameters comes first, so they are in the log whatever the rule does with the
    // call. A GET, or a POST without a body, keeps the envelope "none".
    if (request.method == "POST" && !request.body.empty()) {
        const auto field = formField(request.body, "d");
        std::optional<nlohmann::json> params;
        if (field) params = open(*field, settings_.desKey);
        if (params) {
            call.params = *params;
            call.envelope = "ok";
        } else {
            call.envelope = "bad";
        }
    }
    // The rule is taken before the envelope is judged, so a scripted answer such as "raw" or
    // "error" is given even to a call whose parameters could not be opened.
    const std::optional<Rule> rule = takeRule(call.host, call.path);
    const nlohmann::json spec = rule ? rule->spec : nlohmann::json::object();
    const std::string mode = rule ? rule->mode : "ok";
    if (!waitAsRuled(call, spec)) {
        response.status = 503;
        record(call, 503);
        return;
    }

    // Every answer of the path, a book's refusal too, is cut off when the rule
    // drops it, and trickled when the rule trickles it.
    auto answer = [&](int status, const std::string& body, const std::string& type) {
        // The one way out for most of what follows: it sets the status, lets sendBody() apply drop
        // or trickle, and logs. Each use must be followed by a return, or the call would be
        // answered twice.
        response.status = status;
        sendBody(response, body, type, mode, spec);
        record(call, status);
    };
    const std::string jsonType = "application/json; charset=utf-8";

    if (mode == "raw") {
        // rawReply() sets the status and headers on the response while it produces the body, which
        // is why the status is read back from the response for the log.
        sendBody(response, rawReply(spec, response), spec.value("contentType", std::string("text/plain")), mode, spec);
        record(call, response.status);
        return;
    }
    if (mode == "redirect") {
        // The library sets the redirect status itself, so it too is read back.
        response.set_redirect(spec.value("location", std::string("/")));
        record(call, response.status);
        return;
    }
    if (mode == "error") {
        // A refusal is an ordinary 200 whose "r" is 0, with the reason in "m" and the code in "c".
        // The refusals of the books below have the same shape.
        nlohmann::json reply = {{"r", 0}, {"c", spec.value("c", std::string())}};
        if (spec.contains("m")) reply["m"] = spec["m"];
        answer(200, reply.dump(), jsonType);
        return;
    }
    if (mode == "sys0001") {
        const nlohmann::json reply = {{"r", 0}, {"m", spec.value("m", std::string("登录已过期"))}, {"c", "SYS0001"}};
        answer(200, reply.dump(), jsonType);
        return;
    }
    // The announcement page of a zone ("notice.html?ver=N"): a page of the
    // fixtures folder, served as it stands.
    if (call.path == "notice.html" && request.method == "GET") {
        // The page is plain HTML, so it is sent without the sealed envelope and without going
        // through the books. The query is not part of the path and has no effect.
        const std::optional<std::filesystem::path> file =
            resolveInside(std::filesystem::path(root_) / "fixtures", "notice.html");
        const std::optional<std::string> page = file ? readFile(*file) : std::nullopt;
        if (page) {
            answer(200, *page, "text/html; charset=utf-8");
        } else {
            answer(404, "not found", "text/plain");
        }
        return;
    }
    // Judged after the rules and the notice page, and before any book, so a call with unreadable
    // parameters cannot change a zone.
    if (call.envelope == "bad") {
        answer(400, nlohmann::json{{"r", 0}, {"m", "bad request"}, {"c", "BAD_REQUEST"}}.dump(), jsonType);
        return;
    }

    std::optional<nlohmann::json> found = fixture(call.zone, call.path);
    if (!found) {
        answer(404, nlohmann::json{{"r", 0}, {"m", "no such call"}, {"c", "NOT_FOUND"}}.dump(), jsonType);
        return;
    }
    // From here the payload travels through the books in turn. Those that handle the path take it
    // and give it back changed, or refuse, which ends the call at once. A path may be handled by
    // more than one, so the order of the blocks is part of the behaviour.
    nlohmann::json payload = std::move(*found);
    const bool login = call.path == "qr/login";
    if (login) {
        // Worked from the inside out: the new keys go into the fixture first, then the goods
        // book's nick and silver are laid over it, and the zone's teams last.
        payload = teams_.withTeams(
            call.zone, goods_.withSilver(call.zone, goods_.withNick(call.zone, loginPayload(call, std::move(payload)))));
    }
    if (GoodsBook::handles(call.path)) {
        // The callback lets the book fetch further fixtures for this zone when it needs them, with
        // variants and placeholders applied.
        auto kept = goods_.answer(call.zone, call.path, call.params, std::move(payload),
                                  [this, &call](const std::string& path) { return fixture(call.zone, path); });
        if (const GoodsRefusal* refusal = std::get_if<GoodsRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
        // Reached only when the goods book accepted the call, so a refused reset leaves the
        // stage's attempts as they were.
        if (call.path == "item/reset") stages_.resetAttempts(call.zone, call.params);
    }
    if (TrialStages::handles(call.path)) {
        // The stage list needs a second fixture, whose path is worked out from the parameters;
        // when there is none the book gets null.
        auto stages = stages_.answer(call.zone, call.path, call.params, std::move(payload),
                                     fixture(call.zone, TrialStages::sublistFixture(call.params))
                                         .value_or(nlohmann::json()));
        if (const StageRefusal* refusal = std::get_if<StageRefusal>(&stages)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(stages));
    }
    if (CardPages::handles(call.path)) {
        // The cards come from "list/list" for all paths of this book. Levels and equipment are not
        // laid over the page here but further down, once the cultivation block has run.
        auto page = cards_.answer(call.zone, call.path, call.params, std::move(payload),
                                  fixture(call.zone, "list/list").value_or(nlohmann::json()));
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(page));
    }
    if (ItemPages::handles(call.path)) {
        // The treasure and formation lists with the cards the zone's changes put them on.
        const auto listed = [this, &call](const std::string& path, nlohmann::json list) {
            // Used both for the list of the call itself and for lists ItemPages fetches by path,
            // so the two agree on which card carries an item. Other lists pass through unchanged.
            return Equipment::isItemList(path)
                       ? equipment_.withCarriers(call.zone, path, std::move(list), zoneCardsNow(call.zone))
                       : list;
        };
        auto page = ItemPages::answer(call.params, listed(call.path, std::move(payload)),
                                      [this, &call, &listed](const std::string& path) {
                                          std::optional<nlohmann::json> list = fixture(call.zone, path);
                                          if (list) list = listed(path, std::move(*list));
                                          return list;
                                      });
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(page));
    }
    if (Teams::handles(call.path)) {
        // The zone's cards as they stand: a card drawn or summoned may join a team.
        const nlohmann::json cards = {
            {"cards", cards_.zoneCards(call.zone, fixture(call.zone, "list/list").value_or(nlohmann::json()))}};
        auto team = teams_.answer(call.zone, call.path, call.params, std::move(payload), cards);
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&team)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(team));
        // Team pages show equipment, so it is laid over the team after the book has picked the
        // cards.
        if (call.path.ends_with("/getteam")) payload = equipment_.withEquipment(call.zone, std::move(payload));
    }
    if (FightScripts::handles(call.path)) {
        // This stands ahead of the PvP block: for a path that both handle, the PvP book receives
        // the script already fitted to the team, and a refusal here keeps the fight from being
        // counted there.
        auto fitted = FightScripts::answer(call.params, payload);
        if (const FightRefusal* refusal = std::get_if<FightRefusal>(&fitted)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(fitted));
        // The attempt is spent after the refusal check, so a refused fight costs none.
        if (call.path == "fight/do") stages_.spendAttempt(call.zone, call.params);
    }
    if (HardFights::handles(call.path)) {
        auto stage = hardFights_.answer(call.zone, call.params, payload);
        if (const FightRefusal* refusal = std::get_if<FightRefusal>(&stage)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        // The battle's first stage is what uses an attempt of the stage.
        if (std::get<HardStage>(stage).stage == 0) stages_.spendAttempt(call.zone, call.params);
        // Taken out of the variant last, since the stage number beside it is read just above.
        payload = std::move(std::get<HardStage>(stage).script);
    }
    // The books of the later screens, one place each.
    // PvP fights and their results.
    if (PvpFights::handles(call.path)) {
        // The book gets the ladder, the login and the card list fresh from the fixtures on each
        // call and adds its own record of the zone. The nick is the goods book's, so a renamed
        // player fights under the current name.
        auto pvp = pvpFights_.answer(call.zone, call.path, call.params, std::move(payload),
                                     fixture(call.zone, "pvp/players").value_or(nlohmann::json()),
                                     goods_.withNick(call.zone, fixture(call.zone, "qr/login").value_or(nlohmann::json())),
                                     fixture(call.zone, "list/list").value_or(nlohmann::json()));
        if (const FightRefusal* refusal = std::get_if<FightRefusal>(&pvp)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(pvp));
    }

    // PvP team page, feud log, salary.

    // Level-up, evolution, strengthening.
    if (Cultivation::handles(call.path)) {
        // The goods book is handed in because the cultivation book works with it in the same call.
        auto done = cultivation_.answer(call.zone, call.path, call.params, std::move(payload),
                                        fixture(call.zone, "card/upgrade").value_or(nlohmann::json()),
                                        fixture(call.zone, "list/list").value_or(nlohmann::json()),
                                        fixture(call.zone, "qr/login").value_or(nlohmann::json()), goods_);
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&done)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(done));
    }
    if (Cultivation::handlesStrengthen(call.path)) {
        // The lists strengthening works on are collected by their fixture path, so the book can
        // look up the one it needs; a missing fixture is null, not an absent key.
        std::map<std::string, nlohmann::json> held;
        for (const char* list : {"weapon/list", "zhenfa/list", "skill/list", "list/itemList"}) {
            held[list] = fixture(call.zone, list).value_or(nlohmann::json());
        }
        // The payload is moved into the call, so the path's fixture is loaded a second time to
        // give the book an unchanged copy as well.
        auto done = cultivation_.strengthen(call.zone, call.path, call.params, std::move(payload),
                                            fixture(call.zone, call.path).value_or(nlohmann::json()), held,
                                            fixture(call.zone, "qr/login").value_or(nlohmann::json()), goods_);
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&done)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(done));
    }
    if (CardPages::handles(call.path)) {
        // Card pages come through a second time: the first pass chose the cards, this one lays the
        // zone's cultivation changes and then its equipment over them. It stands after the
        // cultivation block.
        payload = cultivation_.withChanges(call.zone, std::move(payload),
                                           fixture(call.zone, "card/upgrade").value_or(nlohmann::json()));
        payload = equipment_.withEquipment(call.zone, std::move(payload));
    }

    // Sale, dissolve, souls.
    if (login) payload = sale_.withPurse(call.zone, std::move(payload));
    if (CardSale::handles(call.path)) {
        // The context gathers what a sale depends on: the card and goods books by pointer, and
        // fixtures for cards, login, prices and blocks. The login carries the zone's present
        // teams. The pointers refer to members of the server, which outlive the call.
        const CardSale::Context context{
            &cards_, fixture(call.zone, "list/list").value_or(nlohmann::json()),
            teams_.withTeams(call.zone, fixture(call.zone, "qr/login").value_or(nlohmann::json())),
            fixture(call.zone, "card/sale").value_or(nlohmann::json()),
            fixture(call.zone, "blocks/list").value_or(nlohmann::json()), &goods_};
        auto kept = sale_.answer(call.zone, call.path, call.params, payload, context);
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
    }

    // Rebirth, soul calling.
    // A login starts the zone's rebirth and calls afresh (each test run logs in first).
    if (login) {
        // Only the zone logging in is affected; other zones keep their rebirth. The next rebirth
        // call reads the fixtures again.
        rebirth_.restart(call.zone);
        callingBook_.restart(call.zone);
    }
    if (RebirthBook::handles(call.path)) {
        // The fixture callback gives the book the step, prices, points and cards it is built from;
        // once the book exists they no longer matter.
        auto round = rebirth_.answer(call.zone, call.path, call.params, std::move(payload),
                                     [this, &call](const std::string& path) { return fixture(call.zone, path); });
        if (const RebirthRefusal* refusal = std::get_if<RebirthRefusal>(&round)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(round));
    }
    if (CallingBook::handles(call.path)) {
        // The cakes are the goods book's goods 18.
        const auto goodsOf = [this, &call](const std::string& path) { return fixture(call.zone, path); };
        // The number of cakes is asked from the goods book as if the client had called
        // "item/allgoods", so cakes used or gained earlier are counted. A refusal or a list
        // without the entry leaves 0.
        int cakes = 0;
        auto held = goods_.answer(call.zone, "item/allgoods", nlohmann::json::object(),
                                  fixture(call.zone, "item/allgoods").value_or(nlohmann::json()), goodsOf);
        if (const nlohmann::json* goods = std::get_if<nlohmann::json>(&held)) {
            const auto text = [](const nlohmann::json& entry, const char* key) {
                // Ids and counts may be text or numbers; 18 and "18" both give "18". A missing key
                // gives "null", which equals no id and which atoi reads as 0.
                const nlohmann::json value = entry.value(key, nlohmann::json());
                return value.is_string() ? value.get<std::string>() : value.dump();
            };
            const nlohmann::json list = goods->value("list", nlohmann::json::array());
            for (const nlohmann::json& entry : list.is_array() ? list : nlohmann::json::array()) {
                if (entry.is_object() && text(entry, "f_id") == std::to_string(CallingBook::kCakeGoods)) {
                    cakes = std::atoi(text(entry, "f_count").c_str());
                }
            }
        }
        auto called = callingBook_.answer(call.zone, call.path, call.params, std::move(payload),
                                          fixture(call.zone, "activity/CallInfo").value_or(nlohmann::json()), cakes);
        if (const CallingRefusal* refusal = std::get_if<CallingRefusal>(&called)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        CallingReply& reply = std::get<CallingReply>(called);
        // The cake is taken only after the calling book has accepted and says that one was used,
        // so a refused call costs nothing. The goods book's own reply is not needed.
        if (reply.cakeUsed) {
            goods_.answer(call.zone, "item/used", {{"goods_id", std::to_string(CallingBook::kCakeGoods)}},
                          nlohmann::json::object(), goodsOf);
        }
        payload = std::move(reply.payload);
    }

    // Shop, lotteries, recharge.
    if (login) payload = shop_.withPlayer(call.zone, std::move(payload));
    if (ShopBook::handles(call.path)) {
        // The shop gets the goods book along with the callback, as a purchase changes what the
        // zone holds.
        auto sold = shop_.answer(call.zone, call.path, call.params, std::move(payload), goods_,
                                 [this, &call](const std::string& path) { return fixture(call.zone, path); });
        if (const GoodsRefusal* refusal = std::get_if<GoodsRefusal>(&sold)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(sold));
    }
    if (PayBook::handles(call.path)) {
        // This book has no refusal type: whatever it returns becomes the payload.
        payload = pay_.answer(call.zone, call.path, call.params, std::move(payload), goods_,
                              [this, &call](const std::string& path) { return fixture(call.zone, path); });
    }
    if (Lottery::handles(call.path)) {
        // The current time is passed in as a value, so the whole draw works with one moment.
        auto drawn = lottery_.answer(call.zone, call.path, std::move(payload),
                                     {&goods_, &shop_, &cards_,
                                      [this, &call](const std::string& path) { return fixture(call.zone, path); },
                                      static_cast<long long>(std::time(nullptr))});
        if (const GoodsRefusal* refusal = std::get_if<GoodsRefusal>(&drawn)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(drawn));
    }

    // Bag.
    if (Equipment::handles(call.path)) {
        // The ids of the cards the zone holds now, including changes since the fixture, against
        // which the equipment book can check the card named in the call.
        std::set<std::string> cardIds;
        for (const nlohmann::json& card : zoneCardsNow(call.zone)) {
            cardIds.insert(CardPages::cardId(card.value("f_player_card_id", nlohmann::json())));
        }
        // Only "zhenfa/change" works on the formation list; all other paths of this book use the
        // weapon list.
        const std::string items = call.path == "zhenfa/change" ? "zhenfa/list" : "weapon/list";
        auto kept = equipment_.answer(call.zone, call.path, call.params, std::move(payload),
                                      fixture(call.zone, items).value_or(nlohmann::json()), cardIds);
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
    }

    // Friends, enemies, mail.
    if (FriendsBook::handles(call.path)) {
        // The three friend lists and the login are loaded together for any friend call. The login
        // has the shop book's changes laid over it, as the one sent to the client has.
        const FriendFixtures fixtures{
            fixture(call.zone, "friend/list").value_or(nlohmann::json()),
            fixture(call.zone, "friend/relist").value_or(nlohmann::json()),
            fixture(call.zone, "friend/search").value_or(nlohmann::json()),
            shop_.withPlayer(call.zone, fixture(call.zone, "qr/login").value_or(nlohmann::json()))};
        auto kept = friends_.answer(call.zone, call.path, call.params, std::move(payload), fixtures);
        if (const FriendRefusal* refusal = std::get_if<FriendRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
    }
    // The enemies are the PvP book's, marked by the friends book's friends.
    if (PvpFights::handlesEnemies(call.path)) {
        // The payload is the enemy fixture itself. Uids of current friends come from the friends
        // book, so a friend added during the run is marked at once.
        auto page = pvpFights_.enemies(
            call.zone, call.params, payload, fixture(call.zone, "pvp/players").value_or(nlohmann::json()),
            friends_.friendUids(call.zone, fixture(call.zone, "friend/list").value_or(nlohmann::json())));
        if (const ListRefusal* refusal = std::get_if<ListRefusal>(&page)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(page));
    }
    if (MailboxBook::handles(call.path)) {
        // Mail gets the goods book as well, since what a letter brings ends up among the goods.
        auto kept = mailbox_.answer(call.zone, call.path, call.params, std::move(payload), goods_,
                                    [this, &call](const std::string& path) { return fixture(call.zone, path); });
        if (const MailRefusal* refusal = std::get_if<MailRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
    }

    // Help, binding, the adventure hub and its events.
    if (EventsBook::handles(call.path)) {
        auto kept = events_.answer(call.zone, call.path, call.params, std::move(payload), goods_,
                                   [this, &call](const std::string& path) { return fixture(call.zone, path); });
        if (const EventRefusal* refusal = std::get_if<EventRefusal>(&kept)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(kept));
        // The goods book eats or packs the new catch once.
        if (EventsBook::isCatch(call.path)) {
            // A payload that is no object counts as a catch without a fish, given as an empty
            // text.
            goods_.newCatch(call.zone, payload.is_object() ? payload.value("f_fish", std::string()) : std::string(),
                            [this, &call](const std::string& path) { return fixture(call.zone, path); });
        }
    }
    // Refusals have returned by now, so the events book hears of the fish only when the call went
    // through.
    if (call.path == "activity/eatfish" || call.path == "activity/packfish") events_.fishDealt(call.zone);

    // The tutorial.
    if (TutorialBook::handles(call.path)) {
        // A tutorial fight is noted by the tutorial and also uses an attempt of its stage.
        tutorial_.fought(call.zone, call.path);
        stages_.spendAttempt(call.zone, call.params);
    }

    // A created player gets new login keys, as a login does.
    const bool create = call.path == "player/tbcreate";
    if (create) {
        // The books above leave their mark first; here the parameters are checked and the player
        // filled in, and a refusal ends the call before any keys are made.
        auto created = createPlayer(call.params, std::move(payload));
        if (const CreateRefusal* refusal = std::get_if<CreateRefusal>(&created)) {
            answer(200, nlohmann::json{{"r", 0}, {"m", refusal->message}, {"c", refusal->code}}.dump(), jsonType);
            return;
        }
        payload = std::move(std::get<nlohmann::json>(created));
        payload["u"] = randomHex(16);
        payload["t"] = nowSeconds();
        // The zone the client names is kept in the kind it was sent; without one the zone of the
        // host is used.
        payload["s"] = call.params.is_object() && call.params.contains("s") ? call.params["s"] : nlohmann::json(call.zone);
    }
    // The merge comes after the books and before the signature, so merged values are signed like
    // the rest and the client accepts them. A merged "u", "t" or "s" lasts only on a login or
    // creation; for other calls the keys are set again below.
    if (spec.contains("merge") && spec["merge"].is_object() && payload.is_object()) {
        mergeInto(payload, spec["merge"], spec.value("mergeDeep", false));
    }
    // Calls that carried parameters get a signed payload.
    if (payload.is_object() && (login || create || call.envelope == "ok")) {
        if (!login && !create) {
            // Ordinary replies repeat the caller's own keys, so the signature covers them too; a
            // key that was not sent becomes an empty text. Logins and creations keep the new keys
            // made above.
            for (const char* key : {"u", "t", "s"}) {
                payload[key] = call.params.is_object() && call.params.contains(key) ? call.params[key] : nlohmann::json("");
            }
        }
        // Signed last, since any change to the payload after this would no longer match "k". The
        // three modes below break that on purpose.
        payload["k"] = signature(settings_.userKey, payload);
        if (mode == "badsig") {
            std::string k = payload["k"].get<std::string>();
            // The last character is swapped for "0", or for "1" if it was "0", so the signature is
            // wrong whatever it was, yet keeps its length.
            k.back() = k.back() == '0' ? '1' : '0';
            payload["k"] = k;
        } else if (mode == "uppersig") {
            std::string k = payload["k"].get<std::string>();
            // The same signature in capitals, which tells whether the client compares letter case.
            for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            payload["k"] = k;
        } else if (mode == "nosig") {
            payload.erase("k");
        }
    }
    std::string sealed = seal(payload, settings_.desKey);
    // Proper Base64 around bytes that were not made by seal(), so the client gets past the
    // decoding and fails at the deciphering.
    if (mode == "badpayload") sealed = base64Encode("not a cipher text");
    // A successful reply has "r" 1 and carries the whole payload as the one sealed text "d".
    // Payloads that are no objects are sealed too, but without a signature.
    const std::string body = nlohmann::json{{"r", 1}, {"m", ""}, {"c", ""}, {"d", sealed}}.dump();

    answer(200, body, jsonType);
}

void Server::handleContent(Call& call, httplib::Response& response) {
    const httplib::Request& request = *call.request;
    const std::optional<Rule> rule = takeRule(call.host, call.path);
    const nlohmann::json spec = rule ? rule->spec : nlohmann::json::object();
    const std::string mode = rule ? rule->mode : "ok";
    if (!waitAsRuled(call, spec)) {
        response.status = 503;
        record(call, 503);
        return;
    }
    if (mode == "raw") {
        // As for game calls, rawReply() sets status and headers while the body is produced.
        sendBody(response, rawReply(spec, response), spec.value("contentType", std::string("text/plain")), mode, spec);
        record(call, response.status);
        return;
    }
    // A rule for this one call outranks the variant's standing behaviour; with a rule the object
    // stays empty and `served` matches none of the modes below.
    const nlohmann::json behaviour = rule ? nlohmann::json::object() : contentVariant();
    const std::string served = behaviour.value("mode", std::string());
    if (served == "endless") {
        // 200 without a length, and bytes for as long as the client reads.
        response.status = 200;
        response.set_chunked_content_provider("application/octet-stream",
                                              [this](std::size_t, httplib::DataSink& sink) {
                                                  static const std::string block(64 * 1024, '\x5a');
                                                  // Without these checks the provider would go on
                                                  // after the client has left or the server is
                                                  // stopping; wait(0) costs no time and gives false
                                                  // once stopping_ is set.
                                                  if (!sink.is_writable() || !wait(0)) return false;
                                                  return sink.write(block.data(), block.size());
                                              });
        // Logged when the transfer is set up, since it has no end of its own to wait for.
        record(call, 200);
        return;
    }

    // Only files inside a content folder.
    std::optional<std::string> bytes;
    // Folders are tried in the order given, and the first that has a readable file wins, so an
    // earlier folder can replace single files of a later one.
    for (const std::string& folder : contentFolders_) {
        const std::optional<std::filesystem::path> file = resolveInside(folder, call.path);
        if (file && (bytes = readFile(*file))) break;
    }
    if (!bytes) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        record(call, 404);
        return;
    }

    const std::size_t size = bytes->size();
    std::size_t first = 0;
    // `last` is inclusive, as in the Range header. An empty file keeps 0 here, and the length
    // below is then 0 rather than 1.
    std::size_t last = size ? size - 1 : 0;
    bool ranged = false;
    const std::string range = request.get_header_value("Range");
    if (!range.empty()) {
        long long from = -1, to = -1;
        // "bytes=100-199" reads both numbers; "bytes=100-" reads one and runs to the end of the
        // file. "bytes=-500" reads -500 as the start, which the next check turns down, so the
        // whole file is sent with 200. Of several ranges only the first is read.
        const int got = std::sscanf(range.c_str(), "bytes=%lld-%lld", &from, &to);
        if (got >= 1 && from >= 0) {
            // A start at or past the end has no bytes to send; a client resuming a finished
            // download gets 416 and the real size. For an empty file even 0 is past the end.
            if (static_cast<std::size_t>(from) >= size) {
                response.status = 416;
                response.set_header("Content-Range", ("bytes */" + std::to_string(size)).c_str());
                response.set_content("", "text/plain");
                record(call, 416);
                return;
            }
            ranged = true;
            first = static_cast<std::size_t>(from);
            // An end beyond the file is cut to its last byte, so the header below never names
            // bytes that are not there.
            if (got == 2 && to >= from) last = std::min(static_cast<std::size_t>(to), size - 1);
        }
    }
    // Both ends count: 100 to 199 of a 1000-byte file makes 199 - 100 + 1 = 100 bytes, announced
    // as "bytes 100-199/1000".
    const std::size_t length = size ? last - first + 1 : 0;
    response.status = ranged ? 206 : 200;
    if (ranged) {
        response.set_header("Content-Range", ("bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                              std::to_string(size))
                                                 .c_str());
    }
    response.set_header("Accept-Ranges", "bytes");
    std::string part = bytes->substr(first, length);
    const std::string type = "application/octet-stream";
    if (served == "trickle") {
        // The whole length announced, then one byte every "ms" (2000).
        const int every = std::clamp(behaviour.value("ms", 2000), 1, 600000);
        sendBody(response, std::move(part), type, "ok", {{"trickleMs", every}});
    } else if (served == "truncate" && !ranged) {
        // The whole length announced, the first half sent, the connection closed.
        const std::size_t half = part.size() / 2;
        // A file of 1001 bytes is cut after 500. Requests with a range are not cut, so a client
        // that resumes with one gets the rest.
        sendBody(response, std::move(part), type, "drop", {{"bytes", half}});
    } else {
        // Plain serving; a rule's "drop" or "trickleMs" still applies here, to the requested part
        // and not to the whole file.
        sendBody(response, std::move(part), type, mode, spec);
    }
    record(call, response.status);
}

}  // namespace devserver
