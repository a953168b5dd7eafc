// The heartbeat's GET with libcurl, on its own thread.
#include "platform/linux/curl_heartbeat_pinger.h"

#include <curl/curl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "build_config.h"

namespace lumafort {

namespace {

// Bounds one wait in the ping loop. Activity or curl_multi_wakeup from Abort ends the wait sooner.
constexpr int kPollMs = 1000;
constexpr long kMaxRedirects = 3;
// Debian's bundle of the system's CA store; used when the library was built without a default.
constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// The deleters let Ping's unique_ptrs free the handles on each way out, including when
// curl_multi_add_handle fails.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The answer's body is of no interest; it is dropped as it comes.
size_t DropBody(char*, size_t size, size_t count, void*) {
    // Returning the full count takes every byte. Any other value would end the transfer as a write
    // error.
    return size * count;
}

// A CA bundle given by CURL_CA_BUNDLE (as the curl tool takes it), else the library's own
// default, else the system's bundle.
void ChooseCaStore(CURL* easy) {
    // An empty CURL_CA_BUNDLE counts as unset.
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0') {
        curl_easy_setopt(easy, CURLOPT_CAINFO, bundle);
        return;
    }
    char* builtIn = nullptr;
    // A nonempty built-in path is already in effect, so no option is set.
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &builtIn) == CURLE_OK && builtIn != nullptr &&
        *builtIn != '\0') {
        return;
    }
    // If the system bundle cannot be read, no CA option is set at all.
    if (::access(kSystemCaBundle, R_OK) == 0) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, kSystemCaBundle);
    }
}

void SetUp(CURL* easy, const std::string& url) {
    // Built once and kept for the program's life, so the pointer passed to libcurl stays valid for
    // every ping.
    static const std::string agent = std::string("lumafort-dnsd/") + kProgramVersion;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // The first request and every redirect are held to HTTP and HTTPS.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // The ping runs on its own thread, so libcurl must not use signals for its timeouts.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kHeartbeatTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, DropBody);
    ChooseCaStore(easy);
}

}  // namespace

CurlHeartbeatPinger::CurlHeartbeatPinger(std::function<void(const std::string&)> tell)
    : tell_(std::move(tell)) {
    static std::once_flag once;
    // Several pingers may be built, but libcurl's global state is set up only once per process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlHeartbeatPinger::~CurlHeartbeatPinger() {
    // Abort sets the flag and wakes the poll, so the join below returns soon.
    Abort();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool CurlHeartbeatPinger::StartPing(const std::string& url) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // busy_ stays true from here until Ping ends, so a second call meanwhile returns false.
        if (busy_) {
            return false;
        }
        busy_ = true;
    }
    // The previous thread may still be in malloc_trim. Assigning to a joinable std::thread would
    // call std::terminate.
    if (thread_.joinable()) {
        thread_.join();
    }
    // Once the ping's handles are gone, the thread's heap (the parsed CA store, the connection)
    // is free: its pages go back to the system rather than stay until the next ping.
    thread_ = std::thread([this, url] {
        Ping(url);
        ::malloc_trim(0);
    });
    return true;
}

void CurlHeartbeatPinger::WaitForPing() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wakeups and returns at once when no ping is outstanding.
    idle_.wait(lock, [this] { return !busy_; });
}

void CurlHeartbeatPinger::Abort() {
    aborting_ = true;
    const std::lock_guard<std::mutex> lock(mutex_);
    // Ping clears multi_ under this mutex before freeing the handle. A wakeup therefore never
    // reaches a freed handle.
    if (multi_ != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
    }
}

void CurlHeartbeatPinger::Ping(const std::string& url) {
    std::string problem;
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi || curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) {
        problem = "no memory";
    } else {
        SetUp(easy.get(), url);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            multi_ = multi.get();
        }
        CURLcode result = CURLE_OK;
        // running starts at 1 so the first pass runs.
        for (int running = 1; running > 0 && !aborting_;) {
            if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
                // A multi-level failure is recorded as CURLE_FAILED_INIT so that
                // curl_easy_strerror has a text for it.
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            if (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued);
                message != nullptr && message->msg == CURLMSG_DONE) {
                result = message->data.result;
                break;
            }
            // The poll's result is ignored: a failed poll just goes round the loop again.
            curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // multi_ is cleared before the handles are freed at the end of the block.
            multi_ = nullptr;
        }
        long status = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // An abort wins over any other outcome and is never reported through tell_.
        if (aborting_) {
            problem = "stopped";
        } else if (result != CURLE_OK) {
            problem = curl_easy_strerror(result);
        } else if (status >= 400) {
            // For example, a 404 reply gives "HTTP status 404".
            problem = "HTTP status " + std::to_string(status);
        }
        // Both handles are still live here. The unique_ptrs then free multi before easy.
        curl_multi_remove_handle(multi.get(), easy.get());
    }
    // lastFailed_ is set even for an aborted ping.
    lastFailed_ = !problem.empty();
    if (!problem.empty() && !aborting_ && tell_) {
        tell_(kHeartbeatFailedText + problem);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // busy_ is cleared last, so WaitForPing returns only after tell_ has run.
    busy_ = false;
    idle_.notify_all();
}

}  // namespace lumafort
