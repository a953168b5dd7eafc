// Starting and stopping the reference update server from a native test.
#include "platform/linux/update_server_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

// Passed to posix_spawn so the server runs with the test's environment.
extern char** environ;

namespace lumafort::test {
namespace {

// A server left behind by a crashed test ends by itself after this long.
constexpr char kLifetimeS[] = "300";

// Port 0 for both ports lets the server choose free ports and print them; extra arguments such as
// faults follow the fixed ones.
std::vector<std::string> ServerArguments(const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {
        kUpdateServerProgram,  "--port",       "0",       "--alt-port", "0", "--accounts",
        kUpdateServerAccounts, "--lifetime-s", kLifetimeS};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The first two "listening on PORT" lines of the server's standard output.
ServerPorts ReadPorts(int fd) {
    // Reads until two newlines have arrived or the pipe ends. With no newline yet, find gives
    // npos, npos + 1 wraps to 0, and the outer search starts from the beginning; after one newline
    // at i it searches from i + 1.
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    while (text.find('\n', text.find('\n') + 1) == std::string::npos &&
           (count = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    std::istringstream lines(text);
    const std::vector<unsigned> ports = ListeningPorts(lines);
    // Any count other than two, for example from a server that exited early, gives ServerPorts{},
    // with both ports 0.
    return ports.size() == 2 ? ServerPorts{ports[0], ports[1]} : ServerPorts{};
}

}  // namespace

UpdateServerProcess::UpdateServerProcess(const std::vector<std::string>& extraArguments) {
    const std::vector<std::string> arguments = ServerArguments(extraArguments);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The c_str pointers stay valid because arguments outlives the posix_spawn call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and both original ends are closed
    // in the child so only that output holds the pipe.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    if (posix_spawn(&pid_, kUpdateServerProgram, &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so that read sees end of file once the child closes its
    // output, instead of blocking.
    close(output[1]);
    if (pid_ > 0) {
        // The constructor blocks here until the server has printed both ports or ended.
        ports_ = ReadPorts(output[0]);
    }
    close(output[0]);
}

UpdateServerProcess::~UpdateServerProcess() {
    if (pid_ > 0) {
        // SIGTERM, then waitpid reaps the child, so the destructor returns only after the server
        // has exited.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace lumafort::test
