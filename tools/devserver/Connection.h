#pragma once
// The connections of the stand-in server. Each connection is served by one
// worker thread of a fixed pool, so a client that sends its request slowly, or
// not at all, must not keep its worker: no read waits longer than the read
// timeout for the next bytes, a request must arrive whole (headers and body)
// within the request timeout of its first byte, and an idle connection is
// closed after the request timeout. A connection that misses a limit is closed,
// and the worker serves the next one. An idle connection also ends as soon as
// a new connection waits for a worker: however many connections a client
// keeps open, the next one is served at once.
//
// A request body is at most maxBody bytes, whether it comes with a length or
// chunked: a longer one is answered 413 and its connection closed, before
// more than about that much of it was read.
//
// With a certificate and key it speaks https through the library's own TLS
// connections, which keep the read timeout and the idle timeout but not the
// bound on a whole request: that needs TLS calls of our own, and this program
// does not link the TLS library itself. Only the certificate tests use https.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
}

namespace devserver {

struct ConnectionLimits {
    std::chrono::milliseconds readTimeout{2000};
    std::chrono::milliseconds requestTimeout{5000};
    int threads = 32;  // worker threads
    std::size_t maxBody = 4 * 1024 * 1024;
};

// An http server (https only with a certificate and key, PEM files) whose
// connections keep the limits as said above. Its is_valid() is false when the
// certificate or key cannot be read.
std::unique_ptr<httplib::Server> makeServer(const ConnectionLimits& limits, const std::string& tlsCertificate,
                                            const std::string& tlsKey);

// Binds the server to 127.0.0.1:port (0: any free port) with a listen queue
// that takes a burst of connections at once. The port, or -1.
int bindLoopback(httplib::Server& server, int port);

// Called by the server's pre-routing handler, before the body is read: a
// chunked body of the request on this worker's connection is cut at the limit
// (the library bounds only bodies with a length).
void limitChunkedBody(const httplib::Request& request);

}  // namespace devserver
