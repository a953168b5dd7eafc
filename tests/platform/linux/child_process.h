// A program started by a test, with its standard input given and its output collected, never
// left running: the destructor kills and reaps it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumafort::test {

class ChildProcess {
  public:
    // Starts `program` with `arguments` and this process's environment, in which each
    // "NAME=value" of `environment` is set (and each bare "NAME" removed). Standard input gets
    // `input` and is then closed. Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& input = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Collects output until standard output holds `text` `times` times (true), the program ends
    // or `timeoutMs` passes (false).
    bool WaitForOutput(const std::string& text, int timeoutMs, int times = 1);
    // The same for standard error.
    bool WaitForError(const std::string& text, int timeoutMs, int times = 1);
    // Collects what the program has written so far, without waiting for more.
    void CollectWritten();
    // Collects output until the program ends and returns its exit code; -1 when it does not end
    // within `timeoutMs` (it is then killed) or was ended by a signal.
    int Wait(int timeoutMs);

    // After Wait: the program was ended by a signal and the system wrote a core dump of it.
    bool DumpedCore() const { return dumpedCore_; }

    void Signal(int signalNumber);
    pid_t Pid() const { return pid_; }
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

  private:
    bool WaitFor(const std::string& text, const std::string& stream, int timeoutMs, int times);
    // Reads what is there, waiting at most `timeoutMs`; false once both streams are closed.
    bool Collect(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    int exitCode_ = -1;
    bool reaped_ = false;
    bool dumpedCore_ = false;
    std::string out_;
    std::string err_;
};

// A program run to its end (at most `timeoutMs`): its exit code and its output.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// How often `text` occurs in `in`, without overlaps.
int Occurrences(const std::string& in, const std::string& text);

ProgramRun RunProgramToEnd(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           const std::string& input = "", int timeoutMs = 30'000);

}  // namespace lumafort::test
