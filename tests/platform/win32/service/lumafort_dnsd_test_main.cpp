// Entry of lumafort-dnsd-test.exe, the copy of lumafort-dnsd.exe that the service scenarios run:
// the same program for an update server on 127.0.0.1 whose two ports come first on its command
// line ("--ports PORT,ALT"), since the service control manager starts a service with the command
// line it was registered with, not with the environment of whoever starts it. The real program's
// server is fixed by its build. wine's event log keeps nothing, so "--events FILE" next sends the
// service's messages to the end of a file instead, one a line: "warning", "address warning" or
// "information", a tab, the text.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/service/dnsd_program.h"

namespace {

constexpr const char* kPortsOption = "--ports";
constexpr const char* kEventsOption = "--events";

// Appends each event as a line, flushed at once, so that a test reads it while the service runs.
class FileEventSink : public lumafort::EventSink {
  public:
    explicit FileEventSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {}
    ~FileEventSink() override {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    FileEventSink(const FileEventSink&) = delete;
    FileEventSink& operator=(const FileEventSink&) = delete;

    void Report(lumafort::EventKind kind, std::string_view text) override {
        if (file_ == nullptr) {
            return;
        }
        std::fprintf(file_, "%s\t%.*s\n", KindName(kind), static_cast<int>(text.size()),
                     text.data());
        std::fflush(file_);
    }

  private:
    static const char* KindName(lumafort::EventKind kind) {
        switch (kind) {
            case lumafort::EventKind::Warning:
                return "warning";
            case lumafort::EventKind::AddressWarning:
                return "address warning";
            case lumafort::EventKind::Information:
                break;
        }
        return "information";
    }

    std::FILE* file_;
};
constexpr unsigned long kMaxPort = 65535;

bool ParsePort(const std::string& text, unsigned& port) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    port = static_cast<unsigned>(value);
    return !text.empty() && *end == '\0' && value <= kMaxPort;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    unsigned port = 0;
    unsigned altPort = 0;
    const std::size_t comma = arguments.size() >= 2 ? arguments[1].find(',') : std::string::npos;
    if (arguments.size() < 2 || arguments[0] != kPortsOption || comma == std::string::npos ||
        !ParsePort(arguments[1].substr(0, comma), port) ||
        !ParsePort(arguments[1].substr(comma + 1), altPort)) {
        std::fprintf(stderr,
                     "usage: lumafort-dnsd-test --ports PORT,ALT [lumafort-dnsd options]\n");
        return 64;
    }
    arguments.erase(arguments.begin(), arguments.begin() + 2);
    std::unique_ptr<FileEventSink> events;
    if (arguments.size() >= 2 && arguments[0] == kEventsOption) {
        events = std::make_unique<FileEventSink>(arguments[1]);
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    return lumafort::RunDnsdProgram(arguments, {"127.0.0.1", port, altPort}, events.get());
}
