#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Splits an engine command into its program and arguments, without a shell: words are
// separated by blanks, quotes ('…' or "…") keep blanks inside a word, and a backslash outside
// single quotes takes the next character as it is. Nothing else is interpreted (no variables,
// no globs, no redirections). False with the reason in error for an empty command or an
// unterminated quote.
bool SplitCommand(std::string_view command, std::vector<std::string>& argv, std::string& error);

// An engine program as a child process, its standard input and output on pipes, and its
// standard error too when a sink for it is set (else it stays the caller's). Every wait has a
// timeout, so a silent or stuck engine never holds
// up its controller. The engine runs in a process group of its own, and ending it ends the
// whole group, so that helper processes it starts never outlive it.
class TChildEngine {
  public:
    TChildEngine() = default;
    ~TChildEngine();
    TChildEngine(const TChildEngine&) = delete;
    TChildEngine& operator=(const TChildEngine&) = delete;

    // Where the lines of the engine's standard error go, whole, one call a line (without its
    // end; a last line without one still counts): read while a line of its output is awaited
    // and while it is ended, never from another thread. Takes effect at the next Start.
    void SetErrorSink(std::function<void(const std::string& line)> sink) {
        errorSink = std::move(sink);
    }

    // Starts argv[0] (looked up on PATH when it has no slash) with the given arguments.
    bool Start(const std::vector<std::string>& argv, std::string& error);
    bool Running() const { return pid > 0; }

    // Writes one line; false when the engine no longer reads its input.
    bool Send(std::string_view line);

    enum class TRead { Line, Closed, Timeout };
    // The next line of output without its end (a carriage return before it is dropped too).
    // Closed when the engine closed its output or ended (also while a helper it started still
    // holds the output open); Timeout when nothing complete came within timeoutMs.
    TRead ReadLine(std::string& line, int timeoutMs);

    // Asks the engine to quit, gives it graceMs to end, then kills it and its group; reaps it.
    void Stop(int graceMs);
    // Gives the process graceMs to end by itself, then kills it and its group; reaps it.
    void Kill(int graceMs = 0);
    // How the process ended, for a report: "exit status 3", "signal 11"; empty while it runs,
    // when it was never started and when it had to be killed.
    const std::string& ExitText() const { return exitText; }

  private:
    // True once the engine has ended; it is not reaped, so its id still names its group.
    bool Ended() const;
    void Reap();
    void CloseFds();
    // Reads what the standard error holds now and hands on its whole lines; at its end, the
    // rest. False once it has ended.
    bool ReadErrors();
    // Reads the standard error to its end, for at most timeoutMs.
    void DrainErrors(int timeoutMs);
    void HandOnError(std::string line);

    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    int errorsFromEngine = -1;
    std::string buffer;
    std::string errorBuffer;
    std::function<void(const std::string&)> errorSink;
    std::string exitText;
};

// Engines run in process groups of their own, so a Ctrl-C at the terminal no longer reaches
// them. After this call SIGINT, SIGTERM and SIGHUP (unless ignored) first end the group of
// every engine running, then end the program as the signal would have.
void EndEnginesOnSignal();
