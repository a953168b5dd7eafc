// The address-change watch: which reported changes are handed on, registration and its failures,
// cancelling, and what wine's IP helper does with the registrations.
#include "platform/win32/mib_change_api.h"
// After the IP helper's headers.
#include "platform/win32/address_change_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace lumafort {
namespace {

// What the fake registration calls saw, and what they answer.
struct FakeMib {
    // What each fake registration returns; NO_ERROR lets it succeed and store its callback.
    DWORD interfaceResult = NO_ERROR;
    DWORD addressResult = NO_ERROR;
    PIPINTERFACE_CHANGE_CALLBACK interfaceCallback = nullptr;
    PUNICAST_IPADDRESS_CHANGE_CALLBACK addressCallback = nullptr;
    // The context from the last successful registration, handed back when a test calls a captured
    // callback.
    void* context = nullptr;
    std::vector<std::string> calls;
};
// A single global, because the fakes are plain WINAPI functions with no state of their own; the
// fixture resets it for each test.
FakeMib fake;

// Two distinct arbitrary handles, only compared by FakeCancel to name which registration was
// cancelled.
HANDLE InterfaceHandle() {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x11));
}
HANDLE AddressHandle() {
    return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(0x22));
}

// The call is recorded before the result is chosen, so a failed registration still appears in
// calls; on failure no callback, context or handle is stored.
DWORD WINAPI FakeNotifyInterface(ADDRESS_FAMILY family, PIPINTERFACE_CHANGE_CALLBACK callback,
                                 void* context, BOOLEAN initial, HANDLE* handle) {
    fake.calls.push_back("interface family=" + std::to_string(family) +
                         " initial=" + std::to_string(initial));
    if (fake.interfaceResult != NO_ERROR) {
        return fake.interfaceResult;
    }
    fake.interfaceCallback = callback;
    fake.context = context;
    *handle = InterfaceHandle();
    return NO_ERROR;
}

DWORD WINAPI FakeNotifyAddress(ADDRESS_FAMILY family, PUNICAST_IPADDRESS_CHANGE_CALLBACK callback,
                               void* context, BOOLEAN initial, HANDLE* handle) {
    fake.calls.push_back("address family=" + std::to_string(family) +
                         " initial=" + std::to_string(initial));
    if (fake.addressResult != NO_ERROR) {
        return fake.addressResult;
    }
    fake.addressCallback = callback;
    fake.context = context;
    *handle = AddressHandle();
    return NO_ERROR;
}

// Always succeeds; the recorded label is what the tests check, for order and for count.
DWORD WINAPI FakeCancel(HANDLE handle) {
    fake.calls.push_back(handle == InterfaceHandle() ? "cancel interface"
                         : handle == AddressHandle() ? "cancel address"
                                                     : "cancel unknown");
    return NO_ERROR;
}

// Handed to AddressChangeWatch in place of the system's IP helper functions.
const MibChangeApi kFakeApi{FakeNotifyInterface, FakeNotifyAddress, FakeCancel};

class AddressChangeWatchTest : public ::testing::Test {
  protected:
    // Resets the shared fake so each test starts with no recorded calls and succeeding
    // registrations.
    AddressChangeWatchTest() { fake = FakeMib{}; }

    DWORD Start() {
        return watch.Start([this] { ++reports; });
    }

    std::atomic<int> reports{0};
    AddressChangeWatch watch{kFakeApi};
};

// Only the interface type varies between rows; the index is the same in each.
NET_LUID Luid(ULONG64 ifType) {
    NET_LUID luid{};
    luid.Info.IfType = ifType;
    luid.Info.NetLuidIndex = 3;
    return luid;
}

// Tries the text as IPv4 first and falls back to IPv6, failing the test when neither parses.
MIB_UNICASTIPADDRESS_ROW AddressRow(const char* text, ULONG64 ifType = IF_TYPE_ETHERNET_CSMACD) {
    MIB_UNICASTIPADDRESS_ROW row{};
    row.InterfaceLuid = Luid(ifType);
    if (::InetPtonA(AF_INET, text, &row.Address.Ipv4.sin_addr) == 1) {
        row.Address.si_family = AF_INET;
    } else {
        EXPECT_EQ(::InetPtonA(AF_INET6, text, &row.Address.Ipv6.sin6_addr), 1) << text;
        row.Address.si_family = AF_INET6;
    }
    return row;
}

TEST_F(AddressChangeWatchTest, HandsOnTheChangesThatMayMoveThePublicAddress) {
    ASSERT_EQ(Start(), static_cast<DWORD>(NO_ERROR));
    // Interface registration comes before address registration, both for family 0 and without the
    // initial report.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"interface family=0 initial=0",
                                                    "address family=0 initial=0"}));
    ASSERT_NE(fake.addressCallback, nullptr);
    struct Case {
        const char* address;
        ULONG64 ifType;
        MIB_NOTIFICATION_TYPE type;
        bool counts;
    };
    const Case cases[] = {
        {"192.0.2.7", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, true},
        {"10.1.2.3", IF_TYPE_IEEE80211, MibDeleteInstance, true},
        {"100.64.0.9", IF_TYPE_PPP, MibParameterNotification, true},
        {"2001:db8::5", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, true},
        {"fec0::1", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, true},
        {"169.253.255.255", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, true},
        {"127.0.0.1", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, false},
        {"127.200.1.1", IF_TYPE_ETHERNET_CSMACD, MibDeleteInstance, false},
        {"169.254.10.20", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, false},
        {"::1", IF_TYPE_ETHERNET_CSMACD, MibAddInstance, false},
        {"fe80::1c2d:3e4f", IF_TYPE_IEEE80211, MibAddInstance, false},
        {"febf::1", IF_TYPE_ETHERNET_CSMACD, MibDeleteInstance, false},
        {"192.0.2.7", IF_TYPE_SOFTWARE_LOOPBACK, MibAddInstance, false},
        {"192.0.2.7", IF_TYPE_ETHERNET_CSMACD, MibInitialNotification, false},
    };
    for (const Case& c : cases) {
        const int before = reports;
        MIB_UNICASTIPADDRESS_ROW row = AddressRow(c.address, c.ifType);
        // Calls the captured callback the way the system would, with the context the watch
        // registered.
        fake.addressCallback(fake.context, &row, c.type);
        EXPECT_EQ(reports - before, c.counts ? 1 : 0) << c.address << " type " << c.type;
    }

    // A report without its row may be any change; the report of the state at registration
    // never counts.
    int before = reports;
    // A delete without a row counts; the initial notification without a row does not, so one
    // report is expected.
    fake.addressCallback(fake.context, nullptr, MibDeleteInstance);
    fake.addressCallback(fake.context, nullptr, MibInitialNotification);
    EXPECT_EQ(reports - before, 1);

    MIB_IPINTERFACE_ROW ethernet{};
    ethernet.InterfaceLuid = Luid(IF_TYPE_ETHERNET_CSMACD);
    MIB_IPINTERFACE_ROW loopback{};
    loopback.InterfaceLuid = Luid(IF_TYPE_SOFTWARE_LOOPBACK);
    before = reports;
    fake.interfaceCallback(fake.context, &ethernet, MibParameterNotification);
    fake.interfaceCallback(fake.context, nullptr, MibAddInstance);
    fake.interfaceCallback(fake.context, &loopback, MibParameterNotification);
    fake.interfaceCallback(fake.context, &ethernet, MibInitialNotification);
    // Of the four interface reports, only the ethernet parameter change and the add without a row
    // count; the loopback interface and the initial report do not.
    EXPECT_EQ(reports - before, 2);
}

TEST_F(AddressChangeWatchTest, StopAndTheEndCancelBothRegistrationsOnce) {
    {
        // Destroying a started watch cancels both registrations, address first and then interface,
        // the reverse of the order they were made in.
        AddressChangeWatch ending(kFakeApi);
        ASSERT_EQ(ending.Start([] {}), static_cast<DWORD>(NO_ERROR));
        EXPECT_TRUE(ending.Watching());
    }
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"interface family=0 initial=0",
                                                    "address family=0 initial=0", "cancel address",
                                                    "cancel interface"}));
    fake.calls.clear();
    ASSERT_EQ(Start(), static_cast<DWORD>(NO_ERROR));
    watch.Stop();
    // The second Stop adds no call, so each registration is cancelled only once.
    watch.Stop();
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"interface family=0 initial=0",
                                                    "address family=0 initial=0", "cancel address",
                                                    "cancel interface"}));
}

TEST_F(AddressChangeWatchTest, AFailedRegistrationGivesItsNumberAndLeavesNothingRegistered) {
    // The interface registration has succeeded when the address one fails, so it is cancelled and
    // Start returns the address registration's error.
    fake.addressResult = ERROR_NOT_ENOUGH_MEMORY;
    EXPECT_EQ(Start(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(fake.calls,
              (std::vector<std::string>{"interface family=0 initial=0",
                                        "address family=0 initial=0", "cancel interface"}));

    fake = FakeMib{};
    // When the interface registration fails, the address one is never attempted and nothing is
    // left to cancel.
    fake.interfaceResult = ERROR_NOT_SUPPORTED;
    EXPECT_EQ(Start(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"interface family=0 initial=0"}));
    watch.Stop();
    EXPECT_EQ(fake.calls.size(), 1u) << "nothing to cancel";
}

TEST(AddressChangeWatchHandler, PostsTheMessageToTheWindow) {
    const HWND window = ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    constexpr UINT kMessage = WM_APP + 7;
    // PostMessageHandler returns a callable; calling it posts kMessage to the message-only window,
    // where PeekMessage finds it.
    PostMessageHandler(window, kMessage)();
    MSG message{};
    EXPECT_TRUE(::PeekMessageA(&message, window, kMessage, kMessage, PM_REMOVE));
    ::DestroyWindow(window);
}

// wine's IP helper accepts both registrations (NotifyIpInterfaceChange is a stub,
// NotifyUnicastIpAddressChange a semi-stub that only makes the initial report) and reports no
// change afterwards: the watch starts, hands nothing on, and stops.
TEST(AddressChangeWatchSystem, RegistersAndCancelsWithTheSystemsCalls) {
    std::atomic<int> reports{0};
    AddressChangeWatch watch;
    // The default constructor uses the system's own registration calls rather than a fake.
    ASSERT_EQ(watch.Start([&reports] { ++reports; }), static_cast<DWORD>(NO_ERROR));
    EXPECT_TRUE(watch.Watching());
    watch.Stop();
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace lumafort
