/*
 * Builds the address of a game server from a zone label or a dotted host name and starts a form
 * POST to it on one process-wide HTTP client. The three public post calls differ in the address
 * builder they use and in whether they pass an envelope; all of them end in postForm. A name that
 * fails isHostLabel becomes an empty address, and postForm turns that into a null request before
 * the client is touched.
 */
#include "game/foundation/net/GameHttp.h"

#include "engine/core/base/ZTTaskQueue.h"
#include "game/foundation/state/Settings.h"
#include "platform/http/HttpClient.h"

namespace {

// Borrowed, and preferred over the client made here for as long as it is set.
platform::HttpClient* installedHttp = nullptr;
std::unique_ptr<platform::HttpClient> made;
GameHttp::Poster poster;

}  // namespace

platform::HttpClient& GameHttp::sharedClient() {
    if (installedHttp) return *installedHttp;
    if (!made) {
        // The poster is read only at this point, so a setPoster call made later changes nothing
        // until shutdown has destroyed this client and the next use makes another.
        made = std::make_unique<platform::HttpClient>(
            poster ? poster : [](platform::HttpClient::Task task) { ZTTaskQueue::main().post(std::move(task)); });
        made->setHostMap(Settings::shared().hosts);
        made->setMaxBodySize(Settings::shared().maxReplyBytes);
    }
    return *made;
}

// A client already made here is kept, so passing null goes back to that same one.
void GameHttp::setSharedClient(platform::HttpClient* client) { installedHttp = client; }

void GameHttp::setPoster(Poster newPoster) { poster = std::move(newPoster); }

void GameHttp::shutdown() { made.reset(); }

bool GameHttp::isHostLabel(std::string_view label) {
    if (label.empty() || label.size() > 63) return false;
    for (const char c : label) {
        // Dots, slashes, colons and '@' all fail this test, so a label cannot bring in a further
        // host part, a port or a path.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string GameHttp::serverURL(std::string_view label, std::string_view path) {
    if (!isHostLabel(label)) return {};
    const Settings& settings = Settings::shared();
    std::string url = settings.scheme;
    url += "://";
    url += label;
    url += '.';
    url += settings.gameDomain;
    url += '/';
    url += path;
    return url;
}

std::string GameHttp::hostURL(std::string_view host, std::string_view path) {
    // Tests the host piece by piece: "a.b.c" checks "a", "b", then "c", which ends the loop
    // because no dot follows. In "a..b", or with a dot at either end, one piece is empty and the
    // whole host is refused.
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        if (!isHostLabel(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start))) {
            return {};
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string url = Settings::shared().scheme;
    url += "://";
    url += host;
    url += '/';
    url += path;
    return url;
}

namespace {

std::shared_ptr<platform::HttpRequest> postForm(std::string url, const std::string& action,
                                                const std::string* envelope,
                                                platform::HttpRequestDelegate* delegate) {
    if (url.empty()) return nullptr;
    auto request = platform::HttpRequest::post(std::move(url));
    request->setUserInfo({{"action", action}});
    request->setDelegate(delegate);
    // Null comes from postEmpty, whose request carries no field.
    if (envelope) request->setPostValue(*envelope, "d");
    // The game's cap, whichever client carries the call.
    request->setMaxBodySize(Settings::shared().maxReplyBytes);
    // Started last, once the delegate, field and cap are all in place.
    GameHttp::sharedClient().start(request);
    return request;
}

}  // namespace

std::shared_ptr<platform::HttpRequest> GameHttp::postEnvelope(std::string_view zone, std::string_view path,
                                                              const std::string& action,
                                                              const std::string& envelope,
                                                              platform::HttpRequestDelegate* delegate) {
    return postForm(GameHttp::serverURL(zone, path), action, &envelope, delegate);
}

std::shared_ptr<platform::HttpRequest> GameHttp::postEnvelopeToHost(std::string_view host, std::string_view path,
                                                                    const std::string& action,
                                                                    const std::string& envelope,
                                                                    platform::HttpRequestDelegate* delegate) {
    return postForm(GameHttp::hostURL(host, path), action, &envelope, delegate);
}

std::shared_ptr<platform::HttpRequest> GameHttp::postEmpty(std::string_view zone, std::string_view path,
                                                           const std::string& action,
                                                           platform::HttpRequestDelegate* delegate) {
    return postForm(GameHttp::serverURL(zone, path), action, nullptr, delegate);
}
