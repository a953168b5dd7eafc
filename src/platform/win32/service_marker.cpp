// The service's Global\ mark: a mutex with a security descriptor of its own, since a service
// account's default one would let only itself and the system open it; and the checks that do not
// take the name's word for it.
#include "platform/win32/service_marker.h"

#include <aclapi.h>
#include <sddl.h>

namespace lumafort {

namespace {

// The system and the owner everything; authenticated users, the service accounts and the
// interactive users the right to wait on it and to read its owner (SYNCHRONIZE | READ_CONTROL).
constexpr const char* kMarkerSecurity =
    "D:(A;;GA;;;SY)(A;;GA;;;OW)(A;;0x00120000;;;AU)(A;;0x00120000;;;IU)(A;;0x00120000;;;LS)";

// The owners a standard user cannot give an object of their own.
constexpr WELL_KNOWN_SID_TYPE kTrustedOwners[] = {
    WinLocalSystemSid, WinLocalServiceSid, WinNetworkServiceSid, WinBuiltinAdministratorsSid};

class LocalMemory {
  public:
    LocalMemory() = default;
    ~LocalMemory() { ::LocalFree(memory_); }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    void** Out() { return &memory_; }
    PSECURITY_DESCRIPTOR* OutDescriptor() { return &memory_; }
    void* get() const { return memory_; }

  private:
    void* memory_ = nullptr;
};

class ServiceHandle {
  public:
    explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ServiceHandle() {
        if (handle_ != nullptr) {
            ::CloseServiceHandle(handle_);
        }
    }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return handle_; }

  private:
    SC_HANDLE handle_;
};

bool IsTrustedOwner(PSID owner) {
    for (const WELL_KNOWN_SID_TYPE type : kTrustedOwners) {
        if (::IsWellKnownSid(owner, type)) {
            return true;
        }
    }
    return false;
}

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

bool TrustedServiceMarkerPresent() {
    const UniqueHandle marker(::OpenMutexA(SYNCHRONIZE | READ_CONTROL, FALSE, kServiceMarkerName));
    if (!marker) {
        return false;
    }
    PSID owner = nullptr;
    LocalMemory descriptor;
    if (::GetSecurityInfo(marker.get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                          nullptr, nullptr, nullptr, descriptor.OutDescriptor()) != ERROR_SUCCESS) {
        return false;
    }
    return owner != nullptr && IsTrustedOwner(owner);
}

bool ServiceRunsUnderManager() {
    const ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.get() == nullptr) {
        return false;
    }
    const ServiceHandle service(::OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_STATUS));
    if (service.get() == nullptr) {
        return false;
    }
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                                reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
        return false;
    }
    return status.dwCurrentState != SERVICE_STOPPED;
}

bool AnotherClientRuns() {
    return ServiceRunsUnderManager() || TrustedServiceMarkerPresent();
}

}  // namespace lumafort
