// Programs started by the tests: posix_spawn with pipes, poll for the output.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>

// This process's own environment, read as the base that the child's environment is built from.
extern char** environ;

namespace lumafort::test {

namespace {

constexpr int kReadChunkBytes = 4096;
constexpr useconds_t kExitPollUs = 10'000;

using Clock = std::chrono::steady_clock;

// Keys by the name before '=', so a later change replaces an earlier entry and the result comes
// out sorted by name; for example, {"HOME=/tmp", "LANG"} sets HOME and removes LANG.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        variables[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& change : changes) {
        const std::size_t equals = change.find('=');
        if (equals == std::string::npos) {
            variables.erase(change);
        } else {
            variables[change.substr(0, equals)] = change;
        }
    }
    std::vector<std::string> merged;
    for (const auto& [name, entry] : variables) {
        merged.push_back(entry);
    }
    return merged;
}

// The pointers point into `texts`, which must stay alive and unchanged while they are used; the
// final null ends the list as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Clamps at zero once the deadline has passed, so the result can be given to poll as its timeout.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Writes the whole input and closes the pipe; a program that does not read it gets EPIPE, which
// is ignored.
void FeedInput(int fd, const std::string& input) {
    // While SIGPIPE is ignored, a program that has closed its input makes write fail with EPIPE
    // instead of ending this process; the earlier handler is put back afterwards.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < input.size()) {
        const ssize_t written = write(fd, input.data() + done, input.size() - done);
        // An error or a zero-byte write ends the feeding, and the rest of the input is dropped.
        if (written <= 0) {
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    // Closing the write end gives the program end of file on its standard input.
    close(fd);
    signal(SIGPIPE, previous);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& input) {
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipe ends out of the program; the descriptors that dup2 places on 0,
    // 1 and 2 do not carry the flag, so only those reach it.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = MergedEnvironment(environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);
    // The program starts with no signal blocked and SIGPIPE at its default, whatever this test
    // process does with them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns an error number instead of setting errno, which is why that number goes
    // to strerror below.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                                    argvPointers.data(), envpPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the program's ends; without closing out[1] and err[1], reads would never
    // see end of file after the program exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    errFd_ = err[0];
    if (spawned != 0) {
        close(in[1]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }
    FeedInput(in[1], input);
}

// A program that Wait has not reaped is killed and reaped here, so none is left running or
// unreaped.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) {
        close(outFd_);
    }
    if (errFd_ >= 0) {
        close(errFd_);
    }
}

// Returns false only when both streams are closed; a poll that times out or fails returns true
// with nothing read, and each call reads at most one chunk from each stream.
bool ChildProcess::Collect(int timeoutMs) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    if (outFd_ < 0 && errFd_ < 0) {
        return false;
    }
    if (poll(fds, 2, timeoutMs) <= 0) {
        return true;
    }
    int* descriptors[2] = {&outFd_, &errFd_};
    std::string* texts[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        // A closed or ended pipe reports POLLHUP, so it is read here too, gets 0 or an error, and
        // is then closed and marked -1, which poll skips from then on.
        if (fds[i].revents == 0) {
            continue;
        }
        char buffer[kReadChunkBytes];
        const ssize_t count = read(*descriptors[i], buffer, sizeof buffer);
        if (count > 0) {
            texts[i]->append(buffer, static_cast<std::size_t>(count));
        } else {
            close(*descriptors[i]);
            *descriptors[i] = -1;
        }
    }
    return true;
}

// Counts matches that do not overlap, resuming after each match: "aaaa" holds "aa" twice.
int Occurrences(const std::string& in, const std::string& text) {
    int count = 0;
    for (std::size_t at = in.find(text); at != std::string::npos;
         at = in.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// `stream` is out_ or err_ itself, so it grows as Collect appends; when time runs out or both
// streams close, the count is taken once more on what was collected.
bool ChildProcess::WaitFor(const std::string& text, const std::string& stream, int timeoutMs,
                           int times) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Occurrences(stream, text) < times) {
        if (RemainingMs(deadline) == 0 || !Collect(RemainingMs(deadline))) {
            return Occurrences(stream, text) >= times;
        }
    }
    return true;
}

void ChildProcess::CollectWritten() {
    // Each pass reads a chunk of every stream that has something (or closes one that ended); a
    // pass that does neither finds nothing more written.
    for (;;) {
        const std::size_t collected = out_.size() + err_.size();
        const int open = (outFd_ >= 0) + (errFd_ >= 0);
        // A zero timeout makes each pass only take what is already there.
        if (!Collect(0) ||
            (out_.size() + err_.size() == collected && (outFd_ >= 0) + (errFd_ >= 0) == open)) {
            return;
        }
    }
}

bool ChildProcess::WaitForOutput(const std::string& text, int timeoutMs, int times) {
    return WaitFor(text, out_, timeoutMs, times);
}

bool ChildProcess::WaitForError(const std::string& text, int timeoutMs, int times) {
    return WaitFor(text, err_, timeoutMs, times);
}

int ChildProcess::Wait(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Reads output until both streams close or the deadline passes; a program that closes both
    // streams but keeps running is then waited on below.
    while (RemainingMs(deadline) > 0 && Collect(RemainingMs(deadline))) {
    }
    int status = 0;
    pid_t ended = waitpid(pid_, &status, WNOHANG);
    // The exit is checked every 10 ms without blocking, so the deadline still holds.
    while (ended == 0 && RemainingMs(deadline) > 0) {
        usleep(kExitPollUs);
        ended = waitpid(pid_, &status, WNOHANG);
    }
    bool killed = false;
    // At the deadline the program is killed and its status is then taken with a blocking wait.
    if (ended == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        killed = true;
    }
    reaped_ = true;
    dumpedCore_ = WIFSIGNALED(status) && WCOREDUMP(status);
    // A killed program and one ended by a signal both give -1; only a normal exit gives its exit
    // code.
    if (killed || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void ChildProcess::Signal(int signalNumber) {
    kill(pid_, signalNumber);
}

// Wait has reaped the program, so the destructor only closes descriptors; the output is copied out
// before the child goes away.
ProgramRun RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const std::string& input,
                           int timeoutMs) {
    ChildProcess child(program, arguments, environment, input);
    ProgramRun run;
    run.exitCode = child.Wait(timeoutMs);
    run.out = child.Out();
    run.err = child.Err();
    return run;
}

}  // namespace lumafort::test
