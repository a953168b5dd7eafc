// Runs the reference update server as a child process of a test, on free loopback ports; the
// server is stopped (SIGTERM, then waited for) when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/update_server_contract.h"

namespace lumafort::test {

// The server program and the accounts file, set by the build.
inline constexpr char kUpdateServerProgram[] = LUMAFORT_UPDATE_SERVER_PROGRAM;
inline constexpr char kUpdateServerAccounts[] = LUMAFORT_UPDATE_SERVER_ACCOUNTS;

class UpdateServerProcess {
  public:
    // Starts the server with the test accounts, a free port, a free alternative port and
    // `extraArguments` (faults), and waits until it listens.
    explicit UpdateServerProcess(const std::vector<std::string>& extraArguments = {});
    ~UpdateServerProcess();
    UpdateServerProcess(const UpdateServerProcess&) = delete;
    UpdateServerProcess& operator=(const UpdateServerProcess&) = delete;

    // Both ports are 0 when the server did not start.
    const ServerPorts& ports() const { return ports_; }

  private:
    pid_t pid_ = -1;
    ServerPorts ports_;
};

}  // namespace lumafort::test
