#include "tools/match/child_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "tools/io/text.h"

extern char** environ;

namespace {

// A line longer than this is cut: an engine writing without line ends cannot use up memory.
const size_t MAX_LINE = 1 << 20;
// How often a wait for output looks whether the engine has ended.
const int END_CHECK_MS = 50;
// How long the standard error of an engine that was ended may take to reach its end (a helper
// it started outside its group may hold it open).
const int ERROR_DRAIN_MS = 200;

// The process groups of the engines running now, for the signal handler; 0 is a free slot.
const int MAX_GROUPS = 1024;
std::atomic<pid_t> liveGroups[MAX_GROUPS];

void Enlist(pid_t group) {
    for (std::atomic<pid_t>& slot : liveGroups) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, group)) return;
    }
}

void Discharge(pid_t group) {
    for (std::atomic<pid_t>& slot : liveGroups) {
        pid_t mine = group;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

// Set by the signal handler before it ends the groups; a start under way (spawning) is waited
// for, and a start that finds it set ends its own group, so that no engine outlives the runner.
std::atomic<bool> ending{false};
std::atomic<int> spawning{0};

extern "C" void EndGroupsAndDie(int signal) {
    ending = true;
    for (int wait = 0; wait < 1000 && spawning.load() > 0; wait++) {
        const timespec millisecond{0, 1000000};
        nanosleep(&millisecond, nullptr);
    }
    for (std::atomic<pid_t>& slot : liveGroups) {
        const pid_t group = slot.load();
        if (group > 0) kill(-group, SIGKILL);
    }
    // The handler was installed for one delivery: this one ends the program.
    raise(signal);
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : int(left.count());
}

}  // namespace

bool SplitCommand(std::string_view command, std::vector<std::string>& argv, std::string& error) {
    argv.clear();
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < command.size(); i++) {
        const char c = command[i];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < command.size()) {
                word += command[++i];
            } else {
                word += c;
            }
        } else if (IsBlank(c)) {
            if (inWord) argv.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < command.size()) {
            word += command[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        error = std::string("unterminated ") + quote + " in the engine command";
        return false;
    }
    if (inWord) argv.push_back(word);
    if (argv.empty()) {
        error = "empty engine command";
        return false;
    }
    return true;
}

TChildEngine::~TChildEngine() {
    Kill();
}

bool TChildEngine::Start(const std::vector<std::string>& argv, std::string& error) {
    Kill();
    exitText.clear();
    buffer.clear();
    if (argv.empty()) {
        error = "empty engine command";
        return false;
    }
    // Close-on-exec from the start, so that engines started by other threads never inherit
    // these ends (an inherited write end would hide this engine's end of output).
    int in[2], out[2], errors[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0 || (errorSink && pipe2(errors, O_CLOEXEC) != 0)) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        for (const int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (errors[1] >= 0) posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // A group of its own (setpgid in the child before exec): whatever the engine starts can be
    // ended with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The signals that end the runner wait while this thread starts and enlists the engine, so
    // that their handler never runs between the two here; the engine gets the mask it had.
    sigset_t endings, previous;
    sigemptyset(&endings);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, signal);
    pthread_sigmask(SIG_BLOCK, &endings, &previous);
    posix_spawnattr_setsigmask(&attributes, &previous);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    spawning++;
    pid_t child = -1;
    int status = ECANCELED;
    if (!ending)
        status = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    if (status == 0) {
        Enlist(child);
        if (ending) kill(-child, SIGKILL);
    }
    spawning--;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (errors[1] >= 0) close(errors[1]);
    if (status != 0) {
        close(in[1]);
        close(out[0]);
        if (errors[0] >= 0) close(errors[0]);
        error = "cannot start " + argv[0] + ": " + std::strerror(status);
        return false;
    }
    pid = child;
    toEngine = in[1];
    fromEngine = out[0];
    errorsFromEngine = errors[0];
    errorBuffer.clear();
    return true;
}

bool TChildEngine::Send(std::string_view line) {
    if (toEngine < 0) return false;
    std::string text(line);
    text += '\n';
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(toEngine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

TChildEngine::TRead TChildEngine::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const size_t end = buffer.find('\n');
        if (end != std::string::npos || buffer.size() >= MAX_LINE) {
            const size_t cut = end != std::string::npos ? end : MAX_LINE;
            line.assign(buffer, 0, cut);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer.erase(0, end != std::string::npos ? end + 1 : cut);
            return TRead::Line;
        }
        if (fromEngine < 0) return TRead::Closed;
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return TRead::Timeout;
        // The standard error is read on the way, so that an engine never waits on it.
        pollfd p[2] = {{fromEngine, POLLIN, 0}, {errorsFromEngine, POLLIN, 0}};
        const int ready = poll(p, errorsFromEngine >= 0 ? 2 : 1, std::min(left, END_CHECK_MS));
        if (ready < 0 && errno != EINTR) return TRead::Closed;
        if (ready > 0 && errorsFromEngine >= 0 && p[1].revents != 0) ReadErrors();
        bool output = ready > 0 && p[0].revents != 0;
        bool ended = false;
        if (!output && ready >= 0 && Ended()) {
            // A helper the engine started may hold its output open after the engine ended.
            // What the engine wrote before it ended is still read.
            pollfd q{fromEngine, POLLIN, 0};
            output = poll(&q, 1, 0) > 0;
            ended = !output;
        }
        if (!output && !ended) continue;
        char chunk[4096];
        const ssize_t n = ended ? 0 : read(fromEngine, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            // A last line without its end still counts.
            close(fromEngine);
            fromEngine = -1;
            if (buffer.empty()) return TRead::Closed;
            buffer += '\n';
            continue;
        }
        buffer.append(chunk, size_t(n));
    }
}

bool TChildEngine::Ended() const {
    if (pid <= 0) return true;
    siginfo_t info{};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

void TChildEngine::Reap() {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid) {
        if (WIFEXITED(status))
            exitText = "exit status " + std::to_string(WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            exitText = "signal " + std::to_string(WTERMSIG(status));
    }
    pid = -1;
}

void TChildEngine::CloseFds() {
    if (toEngine >= 0) close(toEngine);
    if (fromEngine >= 0) close(fromEngine);
    if (errorsFromEngine >= 0) close(errorsFromEngine);
    toEngine = fromEngine = errorsFromEngine = -1;
    buffer.clear();
    errorBuffer.clear();
}

void TChildEngine::Stop(int graceMs) {
    if (pid > 0) {
        Send("quit");
        if (toEngine >= 0) close(toEngine);
        toEngine = -1;
    }
    Kill(graceMs);
}

void TChildEngine::Kill(int graceMs) {
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        bool ended = Ended();
        while (!ended && MillisecondsLeft(deadline) > 0) {
            // An engine that ends by itself may first have its last words to say.
            pollfd p{errorsFromEngine, POLLIN, 0};
            if (errorsFromEngine >= 0 && poll(&p, 1, 2) > 0)
                ReadErrors();
            else if (errorsFromEngine < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ended = Ended();
        }
        // The engine is not reaped yet, so its id cannot have been given to another group. It
        // stays enlisted until its group is ended, for a signal handler that runs meanwhile.
        kill(-pid, SIGKILL);
        Discharge(pid);
        Reap();
        if (!ended) exitText.clear();
        DrainErrors(ERROR_DRAIN_MS);
    }
    CloseFds();
}

bool TChildEngine::ReadErrors() {
    if (errorsFromEngine < 0) return false;
    char chunk[4096];
    const ssize_t n = read(errorsFromEngine, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) {
        close(errorsFromEngine);
        errorsFromEngine = -1;
        if (!errorBuffer.empty()) HandOnError(std::move(errorBuffer));
        errorBuffer.clear();
        return false;
    }
    errorBuffer.append(chunk, size_t(n));
    size_t from = 0;
    for (size_t end = errorBuffer.find('\n'); end != std::string::npos;
         end = errorBuffer.find('\n', from)) {
        HandOnError(errorBuffer.substr(from, end - from));
        from = end + 1;
    }
    errorBuffer.erase(0, from);
    // A line longer than this is cut, as on the output.
    if (errorBuffer.size() >= MAX_LINE) {
        HandOnError(std::move(errorBuffer));
        errorBuffer.clear();
    }
    return true;
}

void TChildEngine::DrainErrors(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (errorsFromEngine >= 0) {
        pollfd p{errorsFromEngine, POLLIN, 0};
        const int ready = poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !ReadErrors()) break;
    }
    // What a helper holding it open has not ended yet is told as it stands.
    if (!errorBuffer.empty()) HandOnError(std::move(errorBuffer));
    errorBuffer.clear();
}

void TChildEngine::HandOnError(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (errorSink) errorSink(line);
}

void EndEnginesOnSignal() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = EndGroupsAndDie;
        action.sa_flags = int(SA_RESETHAND);
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
