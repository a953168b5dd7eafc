// A small HTTP server on 127.0.0.1 for transport tests, on one thread of the test program. Each
// connection gets the next canned reply (the last one repeats); the request bytes are recorded.
#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_socket.h"

namespace lumafort::test {

struct CannedReply {
    // Sent as they are; then the connection is closed.
    std::string bytes;
    // Read the request, then send nothing until the client or the server gives up.
    bool neverAnswer = false;
    // After `bytes`: `slowBytes` in pieces of `pieceBytes`, each after a pause of `pauseMs`.
    std::string slowBytes{};
    std::size_t pieceBytes = 1;
    int pauseMs = 0;
    // After those: `repeatedBytes` sent `repeatCount` times, so that a huge reply needs no
    // memory of its size.
    std::string repeatedBytes{};
    std::size_t repeatCount = 0;
};

// "HTTP/1.1 <status line>", a Content-Length for `body`, "Connection: close" and the body.
inline std::string HttpReply(const std::string& statusLine, const std::string& body,
                             const std::string& extraHeaders = "") {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

class LoopbackHttpServer {
  public:
    explicit LoopbackHttpServer(std::vector<CannedReply> replies)
        : replies_(std::move(replies)), listener_(ListenOnLoopback(port_)) {
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        CloseSocket(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    unsigned port() const { return port_; }

    // Replaces the canned replies, for servers that must name each other's ports.
    void SetReplies(std::vector<CannedReply> replies) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_ = std::move(replies);
    }

    // The bytes of each request received so far, up to and including the blank line.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

  private:
    static constexpr int kPollMs = 20;
    static constexpr size_t kMaxRequestBytes = 16 * 1024;

    void Serve() {
        size_t next = 0;
        while (!stop_) {
            const SocketHandle connection = AcceptWithin(listener_, kPollMs);
            if (connection == kNoSocket) {
                continue;
            }
            CannedReply reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reply = replies_[std::min(next++, replies_.size() - 1)];
            }
            Answer(connection, reply);
            CloseSocket(connection);
        }
    }

    void Answer(SocketHandle connection, const CannedReply& reply) {
        std::string request;
        if (!ReadRequest(connection, request)) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
        }
        if (reply.neverAnswer) {
            WaitForClose(connection);
        } else if (SendAll(connection, reply.bytes)) {
            SendSlowly(connection, reply) && SendRepeated(connection, reply);
        }
    }

    // False once the client gave up or the server stops.
    bool SendSlowly(SocketHandle connection, const CannedReply& reply) {
        for (std::size_t at = 0; at < reply.slowBytes.size(); at += reply.pieceBytes) {
            if (!PauseWhileConnected(connection, reply.pauseMs) ||
                !SendAll(connection, reply.slowBytes.substr(at, reply.pieceBytes))) {
                return false;
            }
        }
        return true;
    }

    bool SendRepeated(SocketHandle connection, const CannedReply& reply) {
        for (std::size_t i = 0; i < reply.repeatCount; ++i) {
            if (stop_ || !SendAll(connection, reply.repeatedBytes)) {
                return false;
            }
        }
        return true;
    }

    bool PauseWhileConnected(SocketHandle connection, int pauseMs) {
        char buffer[256];
        for (int waited = 0; waited < pauseMs && !stop_; waited += kPollMs) {
            const int received = ReceiveWithin(connection, buffer, sizeof buffer, kPollMs);
            if (received == 0 || received < -1) {
                return false;
            }
        }
        return !stop_;
    }

    bool ReadRequest(SocketHandle connection, std::string& request) {
        char buffer[4096];
        while (!stop_ && request.find("\r\n\r\n") == std::string::npos &&
               request.size() < kMaxRequestBytes) {
            const int received = ReceiveWithin(connection, buffer, sizeof buffer, kPollMs);
            if (received == 0 || received < -1) {
                return false;
            }
            if (received > 0) {
                request.append(buffer, static_cast<size_t>(received));
            }
        }
        const size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos) {
            return false;
        }
        request.resize(end + 4);
        return true;
    }

    void WaitForClose(SocketHandle connection) {
        char buffer[256];
        while (!stop_) {
            const int received = ReceiveWithin(connection, buffer, sizeof buffer, kPollMs);
            if (received == 0 || received < -1) {
                return;
            }
        }
    }

    SocketLibrary library_;
    std::vector<CannedReply> replies_;
    unsigned port_ = 0;
    SocketHandle listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

}  // namespace lumafort::test
