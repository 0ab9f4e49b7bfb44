#include "tools/devserver/Connection.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

namespace devserver {

namespace {

// EAGAIN and EWOULDBLOCK: the same number on Linux, two on some systems.
bool wouldBlock(int error) {
    if (error == EAGAIN) return true;
    return error == EWOULDBLOCK;
}

using Clock = std::chrono::steady_clock;
using Stopping = std::function<bool()>;

// Waits until the socket is ready for `events`: false when `until` passes, the
// server stops (checked every 50 ms) or poll fails. A closed or broken
// connection counts as ready; the next read or write reports it.
bool waitFor(int sock, short events, Clock::time_point until, const Stopping& stopping) {
    constexpr Clock::duration kStep = std::chrono::milliseconds(50);
    for (;;) {
        if (stopping()) return false;
        const Clock::time_point now = Clock::now();
        if (now >= until) return false;
        const auto step = std::chrono::ceil<std::chrono::milliseconds>(std::min(until - now, kStep));
        pollfd ready{sock, events, 0};
        const int got = ::poll(&ready, 1, static_cast<int>(step.count()));
        if (got > 0) return true;
        if (got < 0 && errno != EINTR) return false;
    }
}

// True when bytes (or the end of the connection) can be read right now.
bool readableNow(int sock) {
    pollfd ready{sock, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
}

// The workers and the accepted connections that wait for one. When every
// worker is busy, the workers of idle connections close them to serve the
// waiting ones instead: one idle connection for each waiting one, no more.
class Workers {
public:
    explicit Workers(int count) : count_(std::max(1, count)) {}
    int count() const { return count_; }

    void queued() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++waiting_;
    }
    void started() {
        std::lock_guard<std::mutex> lock(mutex_);
        --waiting_;
        ++busy_;
        if (givingWay_ > 0) --givingWay_;
    }
    void finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
    }
    // Asked by the worker of an idle connection: true when it is to close the
    // connection for a waiting one (which no free worker or other idle one takes).
    bool giveWay() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (waiting_ <= count_ - busy_ + givingWay_) return false;
        ++givingWay_;
        return true;
    }

private:
    std::mutex mutex_;
    const int count_;
    int waiting_ = 0;
    int busy_ = 0;
    int givingWay_ = 0;
};

// The library's pool of worker threads, keeping the counts of Workers.
class WorkerQueue final : public httplib::TaskQueue {
public:
    explicit WorkerQueue(Workers& workers) : pool_(static_cast<std::size_t>(workers.count())), workers_(workers) {}

    void enqueue(std::function<void()> serve) override {
        workers_.queued();
        pool_.enqueue([this, serve = std::move(serve)] {
            workers_.started();
            serve();
            workers_.finished();
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_;
    Workers& workers_;
};

void describe(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        if (inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text)) ip = text;
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text)) ip = text;
        port = ntohs(v6.sin6_port);
    }
}

// One connection on a non-blocking socket, read through a buffer under the limits.
class LimitedStream final : public httplib::Stream {
public:
    LimitedStream(int sock, const ConnectionLimits& limits, Clock::duration writeTimeout, const Stopping& stopping,
                  Workers& workers)
        : sock_(sock), limits_(limits), writeTimeout_(writeTimeout), stopping_(stopping), workers_(workers) {}

    // Waits, no longer than the request timeout, for the first bytes of the
    // next request; from then on that request must arrive whole within the
    // request timeout. A connection idle after a request (`idle`) gives up its
    // worker, and ends, as soon as another connection waits for one: a client
    // that keeps connections open must not make other connections wait.
    bool awaitRequest(bool idle) {
        const Stopping idleEnds = [this] { return stopping_() || (!readableNow(sock_) && workers_.giveWay()); };
        if (!buffered() && !waitFor(sock_, POLLIN, Clock::now() + limits_.requestTimeout, idle ? idleEnds : stopping_)) {
            return false;
        }
        requestDeadline_ = Clock::now() + limits_.requestTimeout;
        bodyLimited_ = false;
        return true;
    }
    // A read missed a limit: the request is cut and the connection must end.
    bool timedOut() const { return timedOut_; }

    // From now on, the current request may read `bytes` more; past them a read
    // fails and bodyTooLarge() is set. The next request starts without a limit.
    void limitBody(std::size_t bytes) {
        bodyLimited_ = true;
        bodyLeft_ = bytes;
    }
    bool bodyTooLarge() const { return bodyTooLarge_; }
    std::size_t maxBody() const { return limits_.maxBody; }

    bool is_readable() const override { return buffered() || waitFor(sock_, POLLIN, readUntil(), stopping_); }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, Clock::now() + writeTimeout_, stopping_); }

    ssize_t read(char* ptr, size_t size) override {
        if (bodyLimited_) {
            if (bodyLeft_ == 0) {
                bodyTooLarge_ = true;
                return -1;
            }
            size = std::min(size, bodyLeft_);
        }
        if (begin_ == end_) {
            const ssize_t got = receive();
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t count = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, count);
        begin_ += count;
        if (bodyLimited_) bodyLeft_ -= count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (size == 0) return 0;
        const Clock::time_point until = Clock::now() + writeTimeout_;
        for (;;) {
            const ssize_t sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0) return sent;
            if (errno == EINTR) continue;
            if (!wouldBlock(errno)) return -1;
            if (!waitFor(sock_, POLLOUT, until, stopping_)) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) describe(address, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) describe(address, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    bool buffered() const { return begin_ < end_; }
    // The next bytes must come within the read timeout, and before the request's deadline.
    Clock::time_point readUntil() const { return std::min(Clock::now() + limits_.readTimeout, requestDeadline_); }

    // Fills the buffer from the socket: the byte count, 0 at the end of the
    // connection, -1 on an error or a missed limit.
    ssize_t receive() {
        for (;;) {
            const ssize_t got = ::recv(sock_, buffer_, sizeof buffer_, 0);
            if (got >= 0) return got;
            if (errno == EINTR) continue;
            if (!wouldBlock(errno)) return -1;
            if (!waitFor(sock_, POLLIN, readUntil(), stopping_)) {
                timedOut_ = true;
                return -1;
            }
        }
    }

    int sock_;
    ConnectionLimits limits_;
    Clock::duration writeTimeout_;
    const Stopping& stopping_;
    Workers& workers_;
    Clock::time_point requestDeadline_ = Clock::now();
    bool timedOut_ = false;
    bool bodyLimited_ = false;
    bool bodyTooLarge_ = false;
    std::size_t bodyLeft_ = 0;
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// The connection this worker thread serves now (see limitChunkedBody).
thread_local LimitedStream* tServing = nullptr;

// The library's plain server with every accepted connection served here under
// the limits; the library still parses requests and routes them.
class LimitedServer final : public httplib::Server {
public:
    explicit LimitedServer(const ConnectionLimits& limits) : limits_(limits), workers_(limits.threads) {
        new_task_queue = [this] { return new WorkerQueue(workers_); };
    }

private:
    // The library hands each accepted connection to a worker thread here and forgets it.
    bool process_and_close_socket(socket_t sock) override {
        const bool ok = serve(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    bool serve(int sock) {
        const int flags = ::fcntl(sock, F_GETFL);
        if (flags < 0 || ::fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) return false;
        const Stopping stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
        const Clock::duration writeTimeout =
            std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
        LimitedStream stream(sock, limits_, writeTimeout, stopping, workers_);
        tServing = &stream;
        bool ok = false;
        for (std::size_t left = keep_alive_max_count_; left > 0 && stream.awaitRequest(left < keep_alive_max_count_);
             --left) {
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            if (!ok || closed || stream.timedOut() || stream.bodyTooLarge()) break;
        }
        if (stream.bodyTooLarge()) {
            // The refusal is on its way: what the client still sends is read
            // and dropped for a moment, so that closing with unread bytes does
            // not reset the connection under the reply.
            ::shutdown(sock, SHUT_WR);
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(500);
            char sink[16384];
            while (waitFor(sock, POLLIN, until, stopping) && ::recv(sock, sink, sizeof sink, 0) > 0) {
            }
        }
        tServing = nullptr;
        return ok;
    }

    ConnectionLimits limits_;
    Workers workers_;
};

}  // namespace

std::unique_ptr<httplib::Server> makeServer(const ConnectionLimits& limits, const std::string& tlsCertificate,
                                            const std::string& tlsKey) {
    std::unique_ptr<httplib::Server> server;
    if (tlsCertificate.empty()) {
        server = std::make_unique<LimitedServer>(limits);
    } else {
        server = std::make_unique<httplib::SSLServer>(tlsCertificate.c_str(), tlsKey.c_str());
    }
    server->set_payload_max_length(limits.maxBody);
    // A chunked body cut at the limit fails to read (400): it is answered as
    // one with a length past the limit is.
    server->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (tServing && tServing->bodyTooLarge()) {
                response.status = 413;
                response.set_content("the request body is too large", "text/plain");
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));
    server->set_read_timeout(limits.readTimeout);
    server->set_keep_alive_timeout(
        std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits.requestTimeout).count()));
    if (!tlsCertificate.empty()) {
        const auto threads = static_cast<std::size_t>(std::max(1, limits.threads));
        server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    }
    return server;
}

int bindLoopback(httplib::Server& server, int port) {
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port < 0) return -1;
    // The library listens with a queue of 5: a burst of connections past it
    // waits a second, until the client tries again. Listening again sets the queue.
    struct Listening : httplib::Server {
        static socket_t of(const httplib::Server& bound) { return (bound.*&Listening::svr_sock_).load(); }
    };
    ::listen(Listening::of(server), SOMAXCONN);
    return port;
}

void limitChunkedBody(const httplib::Request& request) {
    if (!tServing) return;
    const std::string encoding = request.get_header_value("Transfer-Encoding");
    if (encoding.find("chunked") == std::string::npos && encoding.find("CHUNKED") == std::string::npos) return;
    // Room for the chunks' size lines besides the body itself.
    tServing->limitBody(tServing->maxBody() + tServing->maxBody() / 8 + 4096);
}

}  // namespace devserver
