// lumafort-update-server: the reference update server for integration tests and demos.
#include <cstdio>
#include <cstring>

#include "accounts.h"
#include "server_loop.h"
#include "server_options.h"
#include "update_service.h"

namespace {

// Starts the server. --help as the first argument prints the usage and exits 0, and bad arguments
// or accounts exit 2. Otherwise the accounts move into the UpdateService, and RunServer's result
// becomes the exit status. LoadAccounts reads every --accounts file before any --account argument
// and stops at the first failure, reporting it on standard error.
bool LoadAccounts(const lumafort::server::ServerOptions& options,
                  lumafort::server::Accounts& accounts) {
    std::string error;
    for (const std::string& path : options.accountFiles) {
        if (!lumafort::server::LoadAccountFile(path, accounts, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    for (const std::string& argument : options.accountArgs) {
        if (!lumafort::server::AddAccountArgument(argument, accounts)) {
            std::fprintf(stderr, "--account needs HOST:PASSWORD, not %s\n", argument.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // --help is recognised only as the first argument; anywhere else it is an unknown argument.
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(lumafort::server::UsageText(), stdout);
        return 0;
    }
    lumafort::server::ServerOptions options;
    std::string error;
    if (!lumafort::server::ParseServerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), lumafort::server::UsageText());
        return 2;
    }
    lumafort::server::Accounts accounts;
    if (!LoadAccounts(options, accounts)) {
        return 2;
    }
    lumafort::server::UpdateService service(std::move(accounts));
    return lumafort::server::RunServer(options, service);
}
