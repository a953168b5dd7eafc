// The machine-wide mark of a running service: a named object in the Global\ namespace, which the
// service holds while it runs, so that the window program, --once and a second service see it
// from any session.
//
// Any user may create an object of that name first. A name alone therefore proves nothing: the
// service control manager says whether the service runs, and a mark counts only when its owner is
// an account that users cannot act as (the system, a service account, the administrators).
#pragma once

#include <windows.h>

#include "platform/win32/gdi_handles.h"

namespace lumafort {

inline constexpr const char* kServiceMarkerName = "Global\\LumafortDns_Service";
inline constexpr const char* kServiceName = "LumafortDns";

enum class ServiceMarkerState { Created, AlreadyExists, Failed };

// Creates the mark and keeps it in `marker`. Everyone may wait on it and read its owner (all a
// look needs), only the service's account and the system may do more. Failed leaves
// GetLastError's number.
ServiceMarkerState CreateServiceMarker(UniqueHandle& marker);

// True when an object of the mark's name exists and its owner is the system, a service account or
// the administrators; false for an object of any other owner, or one whose owner may not be read.
bool TrustedServiceMarkerPresent();

// True when the service control manager has the service in any state but stopped. False when
// there is no such service, or the manager cannot be asked.
bool ServiceRunsUnderManager();

// Another client updates the host name already: the service runs, or a trusted mark is held (a
// service body in a console of an administrator, say).
bool AnotherClientRuns();

}  // namespace lumafort
