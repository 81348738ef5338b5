#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The built quorl-engine as a child process with its standard input and output on pipes.
class EngineProcess {
  public:
    // memoryLimit, when given, caps the child's address space (bytes).
    explicit EngineProcess(std::vector<std::string> args = {}, long memoryLimit = 0) {
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            if (memoryLimit > 0) {
                const rlimit limit{rlim_t(memoryLimit), rlim_t(memoryLimit)};
                setrlimit(RLIMIT_AS, &limit);
            }
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(QUORL_ENGINE_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(QUORL_ENGINE_PATH, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
    }

    ~EngineProcess() {
        CloseInput();
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fromEngine >= 0) close(fromEngine);
    }

    bool Started() const { return pid > 0; }

    void Send(const std::string& line) {
        const std::string text = line + "\n";
        if (toEngine >= 0) (void)!write(toEngine, text.data(), text.size());
    }

    // Text as it is, at once: a piped file of commands.
    void SendRaw(const std::string& text) {
        if (toEngine >= 0) (void)!write(toEngine, text.data(), text.size());
    }

    void CloseInput() {
        if (toEngine >= 0) close(toEngine);
        toEngine = -1;
    }

    // As when the reader of the engine's output has gone.
    void CloseOutput() {
        if (fromEngine >= 0) close(fromEngine);
        fromEngine = -1;
    }

    // The next output line; nothing when the engine closed its output or stayed silent for
    // the whole timeout (which guards against a hang, it is not a speed check).
    std::optional<std::string> ReadLine(int timeoutMs = 60000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromEngine, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(fromEngine, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer.append(chunk, size_t(n));
        }
    }

    // Exit status once the engine has ended; -1 if it had to be killed.
    int Wait(int timeoutMs = 60000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                reaped = true;
                return -1;
            }
            usleep(1000);
        }
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid = -1;
    int toEngine = -1;
    int fromEngine = -1;
    bool reaped = false;
    std::string buffer;
};
