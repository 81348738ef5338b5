#include "tools/protocol/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tools/egdb/egdbtool.h"
#include "tools/io/output.h"
#include "tools/protocol/protocol.h"

namespace {

// Longest input line kept; a longer one is read to its end and refused, so that input without
// line ends cannot use up memory.
const size_t MAX_LINE = 1 << 20;

enum class TInputEvent { Line, End, OutputGone, WorkDone };

// Lines from one descriptor, read only when one is asked for. While it waits it also watches
// the output descriptor (a pipe whose reader has gone reports an error), a wake descriptor that
// becomes readable when a write has failed, and one that becomes readable when work has ended.
class TInput {
  public:
    TInput(int input, int output, int wakeUp, int finished)
        : in(input), out(output), wake(wakeUp), done(finished) {
        ended = in < 0;
    }

    // The next line without its end (tooLong tells a line cut at MAX_LINE), or what came
    // first. With take false no input is taken: it only waits for work to end.
    TInputEvent Next(std::string& line, bool& tooLong, bool take) {
        while (true) {
            if (take) {
                while (start < end) {
                    const char c = buffer[start++];
                    if (c == '\n') return TakeLine(line, tooLong);
                    any = true;
                    if (partial.size() < MAX_LINE)
                        partial.push_back(c);
                    else
                        partialTooLong = true;
                }
                if (ended) return any ? TakeLine(line, tooLong) : TInputEvent::End;
            }
            const TInputEvent event = Wait(take);
            if (event != TInputEvent::Line) return event;
        }
    }

    // Every line has been taken and the input has ended.
    bool Ended() const { return ended && start == end && !any; }

  private:
    TInputEvent TakeLine(std::string& line, bool& tooLong) {
        line.swap(partial);
        partial.clear();
        tooLong = partialTooLong;
        partialTooLong = any = false;
        return TInputEvent::Line;
    }

    // Waits for input (when reading), the end of work or the loss of the output; Line
    // when input has been read into the buffer (or has ended).
    TInputEvent Wait(bool reading) {
        while (true) {
            pollfd fds[4] = {{out, 0, 0}, {wake, POLLIN, 0}, {done, POLLIN, 0}, {-1, 0, 0}};
            if (reading) fds[3] = {in, POLLIN, 0};
            if (poll(fds, 4, -1) < 0) {
                if (errno == EINTR) continue;
                // Cannot wait: no more input, and the caller looks at the work again soon.
                ended = true;
                usleep(10000);
                return TInputEvent::WorkDone;
            }
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 || fds[1].revents != 0)
                return TInputEvent::OutputGone;
            if (fds[2].revents != 0) {
                char drain[64];
                while (read(done, drain, sizeof drain) > 0) {
                }
                return TInputEvent::WorkDone;
            }
            if (fds[3].revents == 0) continue;
            const ssize_t n = read(in, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            start = 0;
            end = n > 0 ? size_t(n) : 0;
            if (n <= 0) ended = true;
            return TInputEvent::Line;
        }
    }

    int in, out, wake, done;
    char buffer[1 << 16];
    size_t start = 0, end = 0;
    bool ended = false;
    // The line read so far.
    std::string partial;
    bool partialTooLong = false, any = false;
};

void WakeReader(void* context) {
    const int fd = *static_cast<int*>(context);
    if (fd >= 0) (void)!write(fd, "x", 1);
}

}  // namespace

int RunSession(int in, std::FILE* output, const char* egdbDir, const char* command,
               TEngineKind engine) {
    // A reader that has gone makes writes fail, which ends the session, instead of killing it.
    signal(SIGPIPE, SIG_IGN);
    int wake[2] = {-1, -1}, done[2] = {-1, -1};
    if (pipe(wake) != 0) wake[0] = wake[1] = -1;
    // Never blocks the worker that tells its end: one byte waiting is as good as many.
    if (pipe2(done, O_NONBLOCK | O_CLOEXEC) != 0) done[0] = done[1] = -1;
    int status = 0;
    {
        TOutput out(output);
        out.OnFailure(WakeReader, &wake[1]);
        TEngineProtocol protocol(out, engine);
        protocol.OnWorkDone(WakeReader, &done[1]);
        TInput input(in, fileno(output), wake[0], done[0]);
        bool gone = false, quit = false;
        if (egdbDir) EgdbOpen(egdbDir, out);
        if (command) quit = !protocol.HandleLine(command);
        std::string line;
        bool tooLong = false;
        while (!quit && !gone) {
            protocol.RunQueued();
            // End of input: no more commands, the work asked for runs to its end.
            if (input.Ended()) {
                protocol.EndOfInput();
                if (protocol.Idle()) break;
            }
            switch (input.Next(line, tooLong, !input.Ended() && !protocol.QueueFull())) {
                case TInputEvent::OutputGone:
                    gone = true;
                    break;
                case TInputEvent::Line:
                    if (tooLong)
                        out.Line("error line too long: more than " + std::to_string(MAX_LINE) +
                                 " characters");
                    else
                        quit = !protocol.HandleLine(line);
                    break;
                default:
                    break;
            }
        }
        protocol.Finish();
        if (gone || out.Failed() || (command && protocol.Errors() > 0)) status = 1;
    }
    for (int fd : {wake[0], wake[1], done[0], done[1]})
        if (fd >= 0) close(fd);
    return status;
}
