// The machine-wide mark of a running service: a named object in the Global\ namespace, which the
// service holds while it runs, so that the window program, --once and a second service see it
// from any session.
#pragma once

#include <windows.h>

#include "platform/win32/gdi_handles.h"

namespace lumafort {

inline constexpr const char* kServiceMarkerName = "Global\\LumafortDns_Service";

enum class ServiceMarkerState { Created, AlreadyExists, Failed };

// Creates the mark and keeps it in `marker`. Everyone may wait on it (all a look needs), only
// the service's account and the system may do more. Failed leaves GetLastError's number.
ServiceMarkerState CreateServiceMarker(UniqueHandle& marker);

// True when a service holds the mark. An object that exists but may not be opened (its
// security says no) exists all the same.
bool ServiceMarkerPresent();

}  // namespace lumafort
