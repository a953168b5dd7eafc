// The event loop of the reference update server: listening sockets, connections and timers on
// one thread with poll.
#pragma once

#include "server_options.h"
#include "update_service.h"

namespace lumafort::server {

// Listens as the options say, prints "listening on PORT" for each port on standard output,
// logs each request line on standard error, and serves until SIGTERM or SIGINT arrives or the
// lifetime has passed. Returns the program's exit status.
int RunServer(const ServerOptions& options, UpdateService& service);

}  // namespace lumafort::server
