// Watches the machine's IP interfaces and unicast addresses (IPv4 and IPv6) for changes that may
// move the address the update server sees. The system reports them on a thread of its own, so the
// watch only hands the news on: to a window as a posted message, or to any other handler that is
// safe to run on that thread. It knows no window of its own, so the service can use it too.
#pragma once

#include <windows.h>

#include <functional>

namespace lumafort {

struct MibChangeApi;  // platform/win32/mib_change_api.h

class AddressChangeWatch {
  public:
    // Runs on a system thread, once for each change that counts: it must return quickly and
    // touch nothing the other threads use without a lock.
    using Handler = std::function<void()>;

    // With the system's registration calls, or with others that must outlive the watch.
    AddressChangeWatch();
    explicit AddressChangeWatch(const MibChangeApi& api) : api_(api) {}
    ~AddressChangeWatch() { Stop(); }
    AddressChangeWatch(const AddressChangeWatch&) = delete;
    AddressChangeWatch& operator=(const AddressChangeWatch&) = delete;

    // Registers for both kinds of change. Returns NO_ERROR, or the failing call's error number
    // with nothing left registered.
    DWORD Start(Handler handler);
    // Cancels both registrations. Once it returns no handler runs or is running any more, so a
    // window may go right after it. Never call it from the handler.
    void Stop();
    bool Watching() const { return interfaceWatch_.registered || addressWatch_.registered; }

    // For the system's callbacks: a change that counts was reported.
    void ChangeReported() const { handler_(); }

  private:
    // The system's handle may be null on success (wine gives one), so it is not the flag.
    struct Registration {
        HANDLE handle = nullptr;
        bool registered = false;
    };

    void Cancel(Registration& registration);

    const MibChangeApi& api_;
    Handler handler_;
    Registration interfaceWatch_;
    Registration addressWatch_;
};

// A handler that posts `message` to `window`, for the window's own thread to act on.
AddressChangeWatch::Handler PostMessageHandler(HWND window, UINT message);

}  // namespace lumafort
