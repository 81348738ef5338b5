#include "session.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "egdbtool.h"
#include "output.h"
#include "protocol.h"

namespace {

// Longest input line kept; a longer one is read to its end and refused, so that input without
// line ends cannot use up memory.
const size_t MAX_LINE = 1 << 20;

// How often the end of input looks at the output while the last work runs.
const int WATCH_MS = 100;

enum class TInputEvent { Line, End, OutputGone };

// Lines from one descriptor, read only when one is asked for; while waiting for input it also
// watches the output descriptor (a pipe whose reader has gone reports an error) and a wake
// descriptor that becomes readable when a write has failed.
class TInput {
  public:
    TInput(int in, int out, int wake) : in(in), out(out), wake(wake) {}

    // The next line without its end; tooLong tells a line cut at MAX_LINE.
    TInputEvent Next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        bool any = false;
        while (true) {
            while (start < end) {
                const char c = buffer[start++];
                if (c == '\n') return TInputEvent::Line;
                any = true;
                if (line.size() < MAX_LINE)
                    line.push_back(c);
                else
                    tooLong = true;
            }
            if (ended) return any ? TInputEvent::Line : TInputEvent::End;
            if (!Fill()) return TInputEvent::OutputGone;
        }
    }

    // Waits up to timeoutMs; true when the output is gone.
    bool OutputGone(int timeoutMs) {
        pollfd fds[2] = {{out, 0, 0}, {wake, POLLIN, 0}};
        return poll(fds, 2, timeoutMs) > 0 && Gone(fds);
    }

  private:
    static bool Gone(const pollfd* fds) {
        return (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || fds[1].revents != 0;
    }

    // Reads what the input has; false when the output went first.
    bool Fill() {
        start = end = 0;
        while (true) {
            pollfd fds[3] = {{out, 0, 0}, {wake, POLLIN, 0}, {in, POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                ended = true;
                return true;
            }
            if (Gone(fds)) return false;
            if (fds[2].revents == 0) continue;
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0)
                ended = true;
            else
                end = size_t(n);
            return true;
        }
    }

    int in, out, wake;
    char buffer[1 << 16];
    size_t start = 0, end = 0;
    bool ended = false;
};

void WakeReader(void* context) {
    const int fd = *static_cast<int*>(context);
    if (fd >= 0) (void)!write(fd, "x", 1);
}

}  // namespace

int RunSession(int in, std::FILE* output, const char* egdbDir, const char* command) {
    // A reader that has gone makes writes fail, which ends the session, instead of killing it.
    signal(SIGPIPE, SIG_IGN);
    int wake[2] = {-1, -1};
    if (pipe(wake) != 0) wake[0] = wake[1] = -1;
    int status = 0;
    {
        TOutput out(output);
        out.OnFailure(WakeReader, &wake[1]);
        TEngineProtocol protocol(out);
        TInput input(in, fileno(output), wake[0]);
        bool gone = false, quit = false;
        if (egdbDir) EgdbOpen(egdbDir, out);
        if (command) quit = !protocol.HandleLine(command);
        std::string line;
        bool tooLong = false;
        while (in >= 0 && !quit && !gone) {
            const TInputEvent event = input.Next(line, tooLong);
            if (event == TInputEvent::End) break;
            if (event == TInputEvent::OutputGone)
                gone = true;
            else if (tooLong)
                out.Line("error line too long: more than " + std::to_string(MAX_LINE) +
                         " characters");
            else
                quit = !protocol.HandleLine(line);
        }
        // End of input: no more commands, the work asked for runs to its end.
        if (!quit && !gone) {
            protocol.EndOfInput();
            while (!protocol.WaitIdle(WATCH_MS) && !gone) gone = input.OutputGone(0);
        }
        protocol.Finish();
        if (gone || out.Failed() || (command && protocol.Errors() > 0)) status = 1;
    }
    if (wake[0] >= 0) close(wake[0]);
    if (wake[1] >= 0) close(wake[1]);
    return status;
}
