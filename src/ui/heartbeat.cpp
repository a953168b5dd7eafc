// The heartbeat rule: which URL an update pings.
#include "ui/heartbeat.h"

#include <algorithm>

#include "settings/settings_store.h"
#include "ui/client_state.h"

namespace lumafort {

// rfind at position 0 is a prefix test. The printable test rejects any byte at or below blank or
// at or above 0x7F, so blanks, tabs and non-ASCII bytes all fail.
std::string HeartbeatUrlProblem(const std::string& url) {
    if (url.empty()) {
        return {};
    }
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && static_cast<unsigned char>(c) < 0x7F;
    });
    if (!web || !printable || url.size() > kMaxHeartbeatUrlBytes) {
        return "the heartbeat URL must begin with http:// or https://, hold no blank or control "
               "character and be at most " +
               std::to_string(kMaxHeartbeatUrlBytes) + " characters long";
    }
    return {};
}

std::string HeartbeatFailUrl(const std::string& url) {
    std::string fail = url;
    fail.insert(std::min(fail.find_first_of("?#"), fail.size()), kHeartbeatFailSuffix);
    return fail;
}

void Heartbeat::CycleFinished(const std::string& url, const StateRecord& record,
                              bool acknowledged) {
    // A "/fail" ping started by an earlier cycle that has since ended in failure is owed again.
    if (lastStartedWasFail_ && pinger_.LastPingFailed()) {
        failPingOwed_ = true;
        lastStartedWasFail_ = false;
    }
    if (url.empty()) {
        return;
    }
    std::string target;
    if (acknowledged) {
        failPingOwed_ = false;
        target = url;
    } else if (record.failuresInRow == kFailuresBeforeNotice || failPingOwed_) {
        target = HeartbeatFailUrl(url);
    } else {
        return;
    }
    const bool fail = !acknowledged;
    if (!pinger_.StartPing(target)) {
        // One outstanding ping at most: this one is dropped, and a "/fail" is owed.
        failPingOwed_ = fail;
        return;
    }
    failPingOwed_ = false;
    // Remembered so that the next cycle can see whether this ping, if it was "/fail", failed.
    lastStartedWasFail_ = fail;
}

}  // namespace lumafort
