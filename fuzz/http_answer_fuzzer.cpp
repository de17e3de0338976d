// Answers of a hostile HTTP server: the input is sent byte for byte as the
// whole answer (status line, headers, body) by a server on 127.0.0.1, and
// engine::http reads it as every service does. Whatever comes back must keep
// to the request's limits: a body within its cap, a Retry-After within range,
// an ok() only for a 2xx status.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/http_client.h"

namespace {

// Accepts one connection per input, reads the request head and answers with
// the input, then closes.
class RawServer {
public:
    RawServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener_ < 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            __builtin_trap();
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
        thread_.detach();  // lives as long as the process
    }
    int port() const { return port_; }
    void SetAnswer(std::string answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void Serve() {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                answer = answer_;
            }
            size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t n =
                    send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            shutdown(client, SHUT_RDWR);
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
    std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RawServer* server = [] {
        engine::log::SetLevel(engine::log::Level::Off);
        return new RawServer();
    }();
    server->SetAnswer(std::string(reinterpret_cast<const char*>(data), size));
    engine::http::Request request;
    request.url = "http://127.0.0.1:" + std::to_string(server->port()) + "/poll?token=x";
    request.timeoutMs = 2000;
    request.connectTimeoutMs = 1000;
    request.maxBodyBytes = 4096;
    const engine::http::Response response = engine::http::Send(request);
    if (static_cast<int64_t>(response.body.size()) > request.maxBodyBytes) __builtin_trap();
    if (response.retryAfterSeconds < -1 ||
        response.retryAfterSeconds > engine::http::kMaxRetryAfterSeconds)
        __builtin_trap();
    if (response.ok() && (response.status < 200 || response.status >= 300)) __builtin_trap();
    (void)engine::http::ParseRetryAfter(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
