/*
 * Tests RunProgram with a fake platform that logs each call in order. The first instance creates
 * the marker named Lumafort_DNS_Ping, runs, and closes the marker. A second instance closes the
 * marker before bringing the existing window forward by its title. A failed marker ends with no
 * other call. An exception from the loop is shown with its what() text and the service caption
 * before the marker is closed, and every path returns 0.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace lumafort {
namespace {

// Each override only records its call. CreateInstanceMarker returns the preset state, and the loop
// throws a runtime_error when throwFromLoop is set.
class FakeStartupPlatform : public StartupPlatform {
  public:
    MarkerState marker = MarkerState::Created;
    bool throwFromLoop = false;
    std::vector<std::string> calls;

    MarkerState CreateInstanceMarker(const char* name) override {
        calls.push_back(std::string("marker ") + name);
        return marker;
    }
    void CloseInstanceMarker() override { calls.push_back("close marker"); }
    void BringWindowForward(const char* title) override {
        calls.push_back(std::string("forward ") + title);
    }
    void CreateWindowsAndRunMessageLoop() override {
        calls.push_back("run");
        if (throwFromLoop) {
            throw std::runtime_error("Failed to get data for 'Key'");
        }
    }
    void ShowErrorBox(const std::string& text, const char* caption) override {
        calls.push_back("error " + text + " | " + caption);
    }
};

TEST(Startup, FirstInstanceRunsAndReleasesTheMarker) {
    FakeStartupPlatform platform;
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"marker Lumafort_DNS_Ping", "run", "close marker"}));
}

TEST(Startup, SecondInstanceBringsTheFirstForwardAndEnds) {
    FakeStartupPlatform platform;
    platform.marker = StartupPlatform::MarkerState::AlreadyExists;
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"marker Lumafort_DNS_Ping", "close marker",
                                                        "forward Lumafort Dynamic DNS Service"}));
}

TEST(Startup, MarkerFailureEndsSilently) {
    FakeStartupPlatform platform;
    platform.marker = StartupPlatform::MarkerState::Failed;
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"marker Lumafort_DNS_Ping"}));
}

TEST(Startup, AnEscapingErrorIsShownAndTheMarkerStillReleased) {
    FakeStartupPlatform platform;
    platform.throwFromLoop = true;
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(
        platform.calls,
        (std::vector<std::string>{
            "marker Lumafort_DNS_Ping", "run",
            "error Failed to get data for 'Key' | Lumafort Dynamic DNS Service", "close marker"}));
}

}  // namespace
}  // namespace lumafort
