#pragma once
// The game's way to its servers: the one HTTP client of the process, and the
// addresses of the game servers.
//
// A zone's game server is "<scheme>://<zone>.<gameDomain>/<controller>/<action>"
// where <zone> is the zone's "f_ip" from the server's zone list (KWUC
// userServerID). That text comes from the network, so it is accepted only as
// one DNS label (A-Z a-z 0-9 "-", 1 to 63 characters): anything else would let
// a zone entry point requests at another host or path, and gives no address.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class HttpClient;
class HttpRequest;
class HttpRequestDelegate;
}  // namespace platform

class GameHttp {
public:
    // The process's client, made on first use (main thread): replies are
    // delivered through ZTTaskQueue::main() between frames, and the host map
    // and reply cap (maxReplyBytes) of Settings::shared() are applied.
    static platform::HttpClient& sharedClient();
    // Where the client made here hands its results (and progress) to the main
    // thread: ZTTaskQueue::main() unless set, before the first sharedClient.
    // Headless runs hold them until the run settles the network.
    using Poster = std::function<void(std::function<void()>)>;
    static void setPoster(Poster poster);
    // Uses client (not owned; it must outlive every request sent through it)
    // in place of the one made here; null goes back to it.
    static void setSharedClient(platform::HttpClient* client);
    // Destroys the client made here, dropping its requests (main thread, at exit).
    static void shutdown();

    // Whether the text is one DNS label: 1 to 63 of A-Z a-z 0-9 "-".
    static bool isHostLabel(std::string_view label);
    // "<scheme>://<label>.<gameDomain>/<path>" from Settings::shared(), or "" when
    // the label is not a DNS label.
    static std::string serverURL(std::string_view label, std::string_view path);
    // "<scheme>://<host>/<path>" for a named host (the account server), or ""
    // when the host is not a dotted run of DNS labels.
    static std::string hostURL(std::string_view host, std::string_view path);

    // Starts a form POST of the envelope in the field "d" to the path on the
    // zone's server, with user information {"action": action} and the delegate
    // (not retained), its reply capped at Settings' maxReplyBytes (a longer
    // one fails). Answers the request, or null (nothing sent, the delegate
    // never called) when the zone is not a DNS label.
    static std::shared_ptr<platform::HttpRequest> postEnvelope(std::string_view zone, std::string_view path,
                                                               const std::string& action,
                                                               const std::string& envelope,
                                                               platform::HttpRequestDelegate* delegate);
    // The same to a named host (hostURL) in place of a zone's server.
    static std::shared_ptr<platform::HttpRequest> postEnvelopeToHost(std::string_view host, std::string_view path,
                                                                     const std::string& action,
                                                                     const std::string& envelope,
                                                                     platform::HttpRequestDelegate* delegate);
    // The same with an empty body and no form field (the start-up calls).
    static std::shared_ptr<platform::HttpRequest> postEmpty(std::string_view zone, std::string_view path,
                                                            const std::string& action,
                                                            platform::HttpRequestDelegate* delegate);
};
