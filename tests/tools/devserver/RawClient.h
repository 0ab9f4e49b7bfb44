#pragma once
// A client of the stand-in server on a raw socket to 127.0.0.1: requests are
// sent as the bytes they are (a client library would tidy some of them up on
// the way), and the connection stays open until the server or the client
// closes it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

class RawClient {
public:
    explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool send(const std::string& bytes) {
        return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What the server sends until it closes the connection (closed() is then
    // true) or `limit` passes.
    std::string readUntilClosed(std::chrono::milliseconds limit) {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (readMore(out, deadline)) {
        }
        return out;
    }
    // The status of one reply read whole (its length given by Content-Length),
    // the connection left open; 0 when the connection closes first or `limit` passes.
    int readReply(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::size_t headEnd = std::string::npos;
        while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore(pending_, deadline)) return 0;
        }
        const std::string head = pending_.substr(0, headEnd);
        std::size_t length = 0;
        if (const std::size_t at = head.find("\r\nContent-Length: "); at != std::string::npos) {
            length = static_cast<std::size_t>(std::strtoul(head.c_str() + at + 18, nullptr, 10));
        }
        while (pending_.size() < headEnd + 4 + length) {
            if (!readMore(pending_, deadline)) return 0;
        }
        pending_.erase(0, headEnd + 4 + length);
        return head.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
    }
    bool closed() const { return closed_; }

private:
    // Appends what arrives before `deadline`: false when nothing more can come.
    bool readMore(std::string& out, std::chrono::steady_clock::time_point deadline) {
        if (!connected_ || closed_) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string pending_;
};
