// klx play TITLE [--start L] [--end L] [--suppress 2,5] [--output NAME]
//
// Plays the title in real time through a MIDI output. The elapsed time runs
// on standard error. The space bar (read from the terminal, in raw mode when
// standard input is one) or Ctrl-C ends the performance at its next event
// with the finishing messages; a second Ctrl-C ends it at once.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <ostream>

#include "cli/Commands.h"
#include "cli/TitleArg.h"
#include "notation/Recalc.h"
#include "playback/MidiOutput.h"
#include "playback/PlayMusic.h"
#include "playback/PlayRange.h"
#include "playback/Player.h"
#include "playback/Suppress.h"
#include "playback/TickEngine.h"
#include "shell/Text.h"

namespace keyloom::cli {

namespace {

constexpr const char* kUsage = "Usage: klx play TITLE [--start L] [--end L] [--suppress 2,5] [--output NAME]\n";

// "2,5" as a selection text of `count` tracks; false when a part is not a
// track number of the title.
bool TrackSelection(const std::string& text, int count, std::string& selection) {
    selection.assign(static_cast<size_t>(count), '0');
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto n = ParseWhole(Trim(part), 1, count);
        if (!n) return false;
        selection[static_cast<size_t>(*n - 1)] = '1';
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The terminal in raw mode (no line buffering, no echo) while it lives,
// with the input typed before it dropped; Ctrl-C still raises SIGINT.
class RawTerminal {
public:
    RawTerminal() {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        // What was typed before the performance (a space pressed while the
        // title loaded) must not end it at its first poll.
        if (active_) tcflush(STDIN_FILENO, TCIFLUSH);
    }
    ~RawTerminal() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// SIGINT and SIGTERM blocked in this thread and every thread started while
// it lives (the output's audio thread, the player), and read from a signal
// descriptor instead, so Ctrl-C becomes a stop request. Signals still
// pending at the end are consumed before the old mask comes back.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        if (pthread_sigmask(SIG_BLOCK, &set_, &saved_) != 0) return;
        blocked_ = true;
        fd_ = signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ~StopSignals() {
        Drain();
        if (fd_ >= 0) close(fd_);
        if (blocked_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    int fd() const { return fd_; }
    // The number of signals read.
    int Drain() {
        if (fd_ < 0) return 0;
        int n = 0;
        signalfd_siginfo info;
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) ++n;
        return n;
    }

private:
    sigset_t set_{};
    sigset_t saved_{};
    bool blocked_ = false;
    int fd_ = -1;
};

bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value,
               bool& present, std::ostream& err) {
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size()) {
            err << "klx: " << name << " needs a value\n" << kUsage;
            return false;
        }
        value = args[++i];
    } else {
        value = a.substr(name.size() + 1);
    }
    present = true;
    return true;
}

int RunPlay(Invocation& inv) {
    std::string titleArg, startText, endText, suppressText, outputName;
    bool haveStart = false, haveEnd = false, haveSuppress = false, haveOutput = false;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        bool ok = true;
        const auto is = [&a](const char* name) {
            return a == name || a.rfind(std::string(name) + "=", 0) == 0;
        };
        if (is("--start"))
            ok = TakeValue(inv.args, i, "--start", startText, haveStart, inv.err);
        else if (is("--end"))
            ok = TakeValue(inv.args, i, "--end", endText, haveEnd, inv.err);
        else if (is("--suppress"))
            ok = TakeValue(inv.args, i, "--suppress", suppressText, haveSuppress, inv.err);
        else if (is("--output"))
            ok = TakeValue(inv.args, i, "--output", outputName, haveOutput, inv.err);
        else if (a.rfind("--", 0) == 0 || !titleArg.empty()) {
            inv.err << "klx: play: unexpected argument '" << a << "'\n" << kUsage;
            return kExitUsage;
        } else {
            titleArg = a;
        }
        if (!ok) return kExitUsage;
    }
    if (titleArg.empty()) {
        inv.err << kUsage;
        return kExitUsage;
    }

    CommandSession session(inv.err);
    if (!session.Open(titleArg, inv)) return kExitStopped;
    Piece& piece = session.title.piece;
    const int count = piece.settings.numberOfTracks;
    piece.suppressionMask = AllTracks(count);
    if (haveSuppress) {
        std::string selection;
        if (!TrackSelection(suppressText, count, selection)) {
            inv.err << "klx: --suppress takes track numbers from 1 to " << count
                    << " separated by commas, such as 2,5\n";
            return kExitUsage;
        }
        Suppress(piece, selection);
    }

    if (!BeginPlayTheMusic(piece, session.ui)) return kExitStopped;
    const PlayRangeCheck range = ConfirmPlayRange(piece, session.ui, startText, endText);
    if (!range.accepted) {
        if (!range.message.empty()) return kExitStopped;  // printed by the UI
        if (range.field == PlayRangeField::None)
            inv.err << "klx: the end location is below the start location\n";
        else
            inv.err << "klx: " << (range.field == PlayRangeField::Start ? "--start" : "--end")
                    << " takes a location number from 0 to " << kHighestLocation << "\n";
        return kExitUsage;
    }

    // From here on Ctrl-C is a stop request, also for the output's own threads.
    StopSignals signals;
    std::unique_ptr<MidiOutput> output =
        MakeMidiOutput(haveOutput ? outputName : DefaultOutputName(session.profile),
                       FindSoundFont(session.profile));
    if (!OpenMidiOutput(*output, session.profile, session.ui)) return kExitStopped;

    const bool tty = isatty(STDERR_FILENO) != 0;
    RawTerminal raw;
    if (isatty(STDIN_FILENO)) inv.err << kPressSpacebarText << " (or Ctrl-C)\n";

    std::mutex timeMutex;
    std::string timeText = ElapsedTimeText(0);
    bool timeChanged = false;
    TickEngine engine(EngineInputFromPiece(piece));
    std::atomic<bool> stopRequest{false};
    Player player;
    if (!player.Start(engine, *output, stopRequest, [&](const std::string& text, bool) {
            std::lock_guard lock(timeMutex);
            timeText = text;
            timeChanged = true;
        })) {
        inv.err << "klx: the player cannot be started\n";
        return kExitStopped;
    }
    if (tty) inv.err << "\r" << timeText << std::flush;

    bool watchStdin = true;
    int interrupts = 0;
    while (player.running()) {
        pollfd fds[2] = {{signals.fd(), POLLIN, 0}, {watchStdin ? STDIN_FILENO : -1, POLLIN, 0}};
        poll(fds, 2, 100);
        if (fds[0].revents & POLLIN) {
            interrupts += signals.Drain();
            stopRequest.store(true);
            if (interrupts >= 2) player.Abort();
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[64];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                watchStdin = false;  // end of input: only Ctrl-C is left
            else if (std::memchr(buffer, ' ', static_cast<size_t>(n)))
                stopRequest.store(true);
        }
        std::lock_guard lock(timeMutex);
        if (timeChanged && tty) inv.err << "\r" << timeText << std::flush;
        timeChanged = false;
    }
    player.Wait();
    session.ui.SetHintLine("");
    {
        std::lock_guard lock(timeMutex);
        inv.err << (tty ? "\r" : "") << timeText << "\n";
    }
    if (player.outcome().failed) {
        inv.err << "klx: playing stopped by an unexpected failure\n";
        return kExitStopped;
    }
    return kExitOk;
}

}  // namespace

Subcommand PlaySubcommand() {
    return {"play", "play TITLE [--start L] [--end L] [--suppress 2,5] [--output NAME]",
            "Plays the title; the space bar or Ctrl-C stops it.", RunPlay};
}

}  // namespace keyloom::cli
