// The heartbeat's GET through WinInet, on its own thread.
#include "platform/win32/wininet_heartbeat_pinger.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "build_config.h"

namespace lumafort {

namespace {

// How long a stop waits for a ping that closing its handle did not end at once.
constexpr auto kStopWait = std::chrono::milliseconds(1000);
constexpr DWORD kOpenUrlFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI |
                                INTERNET_FLAG_PRAGMA_NOCACHE;

}  // namespace

// The pinger and each ping thread hold this through a shared_ptr, so it outlives a destroyed
// pinger. busy, aborting and root are written under mutex; lastFailed is atomic and read without
// the lock.
struct WinInetHeartbeatPinger::Shared {
    std::function<void(const std::string&)> tell;
    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false;
    bool aborting = false;
    HINTERNET root = nullptr;
    std::atomic<bool> lastFailed{false};

    // Closes the root handle of the ping in progress: WinInet ends what waits on it.
    void CloseRoot() {
        // Callers hold mutex. Clearing root stops a second close, and it is the change the
        // watchdog waits for.
        if (root != nullptr) {
            ::InternetCloseHandle(root);
            root = nullptr;
        }
    }
};

namespace {

using Shared = WinInetHeartbeatPinger::Shared;

// The GET itself: an empty text when it succeeded, else why not.
std::string Get(Shared& shared, HINTERNET root, const std::string& url) {
    const DWORD timeoutMs = static_cast<DWORD>(kHeartbeatTimeoutMs);
    // Each of the three time-outs is the whole bound; their results are not checked.
    for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                               INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        ::InternetSetOptionA(root, option, const_cast<DWORD*>(&timeoutMs), sizeof timeoutMs);
    }
    HINTERNET request = ::InternetOpenUrlA(root, url.c_str(), nullptr, 0, kOpenUrlFlags, 0);
    if (request == nullptr) {
        const DWORD error = ::GetLastError();
        // After a stop has closed the root, the failure reads as stopped rather than as an error
        // number.
        return shared.aborting ? "stopped" : "error " + std::to_string(error);
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    const bool known = ::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                                        &status, &size, nullptr) != FALSE;
    ::InternetCloseHandle(request);
    // Only a known status of 400 or above fails. A status that cannot be read, and any below 400,
    // count as success; no body is read.
    if (known && status >= 400) {
        return "HTTP status " + std::to_string(status);
    }
    return {};
}

void Ping(const std::shared_ptr<Shared>& shared, const std::string& url) {
    static const std::string agent = std::string("lumafort-dnsd/") + kProgramVersion;
    HINTERNET root =
        ::InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    std::string problem;
    if (root == nullptr) {
        problem = "error " + std::to_string(::GetLastError());
    } else {
        {
            // The root is published so the watchdog and the destructor can close it.
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->root = root;
        }
        // The bound on the whole ping: its root handle is closed when it passes.
        std::thread watchdog([shared, root] {
            std::unique_lock<std::mutex> lock(shared->mutex);
            if (!shared->changed.wait_for(lock, std::chrono::milliseconds(kHeartbeatTimeoutMs),
                                          [&] { return shared->root != root; })) {
                shared->CloseRoot();
            }
        });
        problem = Get(*shared, root, url);
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            // If root is still ours, the GET ended first, so it is closed here, which also wakes
            // the watchdog. Otherwise the watchdog or a stop closed it, and a watchdog failure is
            // reported as a time-out: 5000 ms reads "no answer within 5 s", and integer division
            // drops any fraction.
            if (shared->root == root) {
                shared->CloseRoot();
            } else if (!problem.empty() && !shared->aborting) {
                problem = "no answer within " + std::to_string(kHeartbeatTimeoutMs / 1000) + " s";
            }
            shared->changed.notify_all();
        }
        watchdog.join();
    }
    // The failure is recorded even for a stopped ping, but no line is told then.
    shared->lastFailed = !problem.empty();
    if (!problem.empty() && !shared->aborting && shared->tell) {
        shared->tell(kHeartbeatFailedText + problem);
    }
    // busy clears last, after the status line, so WaitForPing returns only once the ping has fully
    // ended.
    const std::lock_guard<std::mutex> lock(shared->mutex);
    shared->busy = false;
    shared->changed.notify_all();
}

}  // namespace

WinInetHeartbeatPinger::WinInetHeartbeatPinger(std::function<void(const std::string&)> tell)
    : shared_(std::make_shared<Shared>()) {
    shared_->tell = std::move(tell);
}

WinInetHeartbeatPinger::~WinInetHeartbeatPinger() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // aborting stays set, so StartPing refuses every ping after this.
    shared_->aborting = true;
    shared_->CloseRoot();
    shared_->changed.notify_all();
    // If the thread is still busy after kStopWait the destructor returns anyway; the thread keeps
    // Shared alive.
    shared_->changed.wait_for(lock, kStopWait, [this] { return !shared_->busy; });
}

bool WinInetHeartbeatPinger::StartPing(const std::string& url) {
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        // busy is set under the lock before the thread starts, so two calls cannot both start a
        // ping.
        if (shared_->busy || shared_->aborting) {
            return false;
        }
        shared_->busy = true;
    }
    // Detached: the thread holds the shared state, so a stop need not wait for WinInet.
    std::thread([shared = shared_, url] { Ping(shared, url); }).detach();
    return true;
}

bool WinInetHeartbeatPinger::LastPingFailed() const {
    // This is the outcome of the last finished ping, and false before any ping.
    return shared_->lastFailed;
}

void WinInetHeartbeatPinger::WaitForPing() {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->changed.wait(lock, [this] { return !shared_->busy; });
}

}  // namespace lumafort
