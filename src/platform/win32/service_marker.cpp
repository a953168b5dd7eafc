// The service's Global\ mark: a mutex with a security descriptor of its own, since a service
// account's default one would let only itself and the system open it.
#include "platform/win32/service_marker.h"

#include <sddl.h>

namespace lumafort {

namespace {

// The system and the owner everything; authenticated users, the service accounts and the
// interactive users the right to wait on it (SYNCHRONIZE).
constexpr const char* kMarkerSecurity =
    "D:(A;;GA;;;SY)(A;;GA;;;OW)(A;;0x00100000;;;AU)(A;;0x00100000;;;IU)(A;;0x00100000;;;LS)";

class LocalMemory {
  public:
    LocalMemory() = default;
    ~LocalMemory() { ::LocalFree(memory_); }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    void** Out() { return &memory_; }
    void* get() const { return memory_; }

  private:
    void* memory_ = nullptr;
};

}  // namespace

ServiceMarkerState CreateServiceMarker(UniqueHandle& marker) {
    LocalMemory descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(kMarkerSecurity, SDDL_REVISION_1,
                                                                descriptor.Out(), nullptr)) {
        return ServiceMarkerState::Failed;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    const HANDLE created = ::CreateMutexA(&attributes, FALSE, kServiceMarkerName);
    const DWORD error = ::GetLastError();
    marker.reset(created);
    if (!marker) {
        ::SetLastError(error);
        return error == ERROR_ACCESS_DENIED ? ServiceMarkerState::AlreadyExists
                                            : ServiceMarkerState::Failed;
    }
    return error == ERROR_ALREADY_EXISTS ? ServiceMarkerState::AlreadyExists
                                         : ServiceMarkerState::Created;
}

bool ServiceMarkerPresent() {
    const UniqueHandle marker(::OpenMutexA(SYNCHRONIZE, FALSE, kServiceMarkerName));
    return marker || ::GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace lumafort
