// The settings of a service that nothing configured beforehand, such as the one in a container:
// --settings-from-environment stores them from the environment at every start (a new container
// has a new network adapter, and the stored password is bound to the adapter), then the service
// or --once runs as usual.
//   LUMAFORT_HOSTNAME       the host name to keep up to date (required)
//   LUMAFORT_PASSWORD_FILE  a file holding the password, e.g. a mounted secret (required)
//   LUMAFORT_INTERVAL       the update interval in minutes, a multiple of 15 (optional)
//   LUMAFORT_ALT_PORT       on or off: use the update server's alternative port (optional)
// The password goes from the file to the store: it is in no variable, command line or log.
#pragma once

#include "app/dnsd_environment.h"

namespace lumafort {

inline constexpr const char* kSettingsFromEnvironmentOption = "--settings-from-environment";

// Makes the folders of XDG_CONFIG_HOME and XDG_RUNTIME_DIR when missing, then stores the settings.
// Returns kExitSuccess, or the exit status after one line on the error stream.
int StoreSettingsFromEnvironment(DnsdEnvironment& environment);

}  // namespace lumafort
