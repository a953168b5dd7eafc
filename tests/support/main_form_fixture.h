// A main window model wired to fakes: a recording view, a clock the test moves, an update server
// answering from canned bodies, an in-memory registry and a one-adapter interface table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/file_time.h"
#include "settings/fixed_values.h"
#include "settings/settings_error.h"
#include "support/memory_registry.h"
#include "support/recording_view.h"
#include "ui/main_app_form.h"

namespace lumafort {

class ManualClock : public LocalClock {
  public:
    LocalTime now{2024, 3, 1, 10, 0, 0, 0};
    std::int64_t elapsedMs = 1'000'000;
    LocalTime Now() override { return now; }
    RegionalFormats Formats() override { return {}; }
    std::int64_t ElapsedMilliseconds() override { return elapsedMs; }
    // Moves the wall clock and the elapsed time together, as time passing does.
    void Advance(std::int64_t milliseconds) {
        elapsedMs += milliseconds > 0 ? milliseconds : 0;
        now = FileTimeToLocalTime(LocalTimeToFileTime(now) +
                                  milliseconds * kFileTimeUnitsPerMillisecond);
    }
};

// Answers challenges with two salts and authorisations with `authBody`; records every object.
class ServerTransport : public HttpTransport {
  public:
    std::vector<std::string> objects;
    std::vector<bool> altPorts;
    std::string authBody = "ack\n192.0.2.7\nhome.nodara.example\n";
    HttpResult challengeResult = 0;
    // Runs while a challenge waits for its answer: what the window may be sent meanwhile.
    std::function<void()> whileChallengeWaits;
    // The preference of each update, and the way its requests report.
    std::vector<RoutePreference> preferences;
    RouteReport route;

    void BeginUpdate(const RoutePreference& preference) override {
        preferences.push_back(preference);
    }
    RouteReport LastRoute() const override { return route; }

    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override {
        objects.push_back(object);
        altPorts.push_back(useAlternativePort);
        if (object.rfind("/challenge.php", 0) == 0) {
            if (whileChallengeWaits) {
                whileChallengeWaits();
            }
            reply = challengeResult == 0 ? "saltsalt\npepper12\n" : "";
            return challengeResult;
        }
        reply = authBody;
        return 0;
    }
    int Updates() const {
        int count = 0;
        for (const std::string& object : objects) {
            count += object.rfind("/auth.php", 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

class OneAdapterTable : public InterfaceTable {
  public:
    std::vector<InterfaceRow> rows = {{24, {}}, {6, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}}};
    bool ReadInterfaceTable(std::vector<InterfaceRow>& out) override {
        out = rows;
        return true;
    }
};

class MainFormTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kMinute = 60 * kFileTimeUnitsPerSecond;

    MainFormTest() { view.pixelsPerCharacter = 0; }  // one display line per message

    void Create(const std::vector<std::string>& parameters = {"/h"}) {
        form.FormCreate(parameters);
    }
    // Creates the window and lets the start-up timer fire a second later.
    void Start() {
        Create();
        clock.Advance(1000);
        form.Timer_InitialUpdateTimer();
    }
    // Lets `seconds` ticks of the countdown pass.
    void Tick(int seconds = 1) {
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(1000);
            form.Timer_UpdateTimeTimer();
        }
    }
    // Stores settings as an accept in the window would.
    void StoreSettings(const std::string& host, const std::string& password) {
        Start();
        form.EditTextChanged(EditField::Username, host);
        form.EditTextChanged(EditField::Password, password);
        form.Action_AcceptChanges();
    }
    std::vector<std::string> Messages() const {
        const auto& lines = form.Log().StatusMessages();
        return {lines.begin(), lines.end()};
    }
    std::string Countdown() { return view.labels[WindowLabel::TimeToUpdate]; }

    RecordingView view;
    ServerTransport transport;
    ManualClock clock;
    MemoryRegistry registry;
    OneAdapterTable table;
    TMainAppForm form{{view, transport, clock, registry, table}};
};

}  // namespace lumafort
