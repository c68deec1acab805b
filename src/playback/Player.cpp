/*
 * Plays a step source in real time on a separate thread. Start resets the flags and the outcome
 * and launches Run, which pulls steps until End, sleeps until each message is due and hands it to
 * the output. A stop request is taken at Poll steps, an abort inside the wait for a message; both
 * call the source's Stop and go on pulling, so that the finishing messages still go out. Atomics
 * carry the signals between the threads, and mutex_ guards outcome_, which Run writes last.
 */
#include "playback/Player.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdio>

#include "playback/MidiOutput.h"
#include "playback/TickEngine.h"

namespace keyloom {

namespace {
using Clock = std::chrono::steady_clock;

// Asks for real-time scheduling; without the right to it the thread simply
// runs at normal priority.
bool TryRealtime() {
    sched_param param{};
    const int lo = sched_get_priority_min(SCHED_FIFO);
    const int hi = sched_get_priority_max(SCHED_FIFO);
    if (lo < 0 || hi < 0) return false;
    // A third of the way up the range: with priorities 1 to 99 this gives 1 + 98 / 3 = 33.
    param.sched_priority = lo + (hi - lo) / 3;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}
}  // namespace

std::string ElapsedTimeText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[48];
    // 3725 seconds gives "Time: 1:02:05".
    std::snprintf(text, sizeof text, "Time: %lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

Player::~Player() {
    // Abort comes first, since Wait alone would block until the piece had played out. The join is
    // needed because destroying a joinable std::thread terminates the program.
    Abort();
    Wait();
}

bool Player::Start(StepSource& source, MidiOutput& output, std::atomic<bool>& stopRequest, ElapsedCallback onElapsed) {
    if (running_.load()) return false;
    Wait();  // joins a thread that finished but was not waited for
    // An earlier press of the space bar does not count.
    stopRequest.store(false);
    abort_.store(false);
    {
        std::lock_guard lock(mutex_);
        outcome_ = PlayOutcome{};
    }
    // Set before the thread exists; set afterwards, it could overwrite the false that a very short
    // performance has already stored.
    running_.store(true);
    try {
        thread_ = std::thread([this, &source, &output, &stopRequest, cb = std::move(onElapsed)] {
            Run(source, output, stopRequest, cb);
            running_.store(false);
        });
    } catch (...) {
        running_.store(false);
        // No Run was started that could close the output.
        output.Close();
        return false;
    }
    return true;
}

void Player::Wait() {
    if (thread_.joinable()) thread_.join();
}

PlayOutcome Player::outcome() const {
    std::lock_guard lock(mutex_);
    return outcome_;
}

void Player::Run(StepSource& source, MidiOutput& output, std::atomic<bool>& stopRequest,
                 const ElapsedCallback& onElapsed) {
    PlayOutcome result;
    const auto report = [&onElapsed](const std::string& text, bool finished) {
        try {
            if (onElapsed) onElapsed(text, finished);
        } catch (...) {
            // A failing display does not stop the music.
        }
    };
    try {
        result.realtime = TryRealtime();
        const int delay = source.delay();
        const Clock::time_point origin = Clock::now();
        output.Begin(origin);
        int64_t nextSecond = 1;
        bool finishing = false;  // Stop() was given: the rest goes out at once when aborting
        bool ended = false;
        while (!ended) {
            const EngineStep step = source.Next();
            switch (step.kind) {
                case StepKind::End:
                    ended = true;
                    break;
                case StepKind::Poll:
                    // The exchange reads and clears the request in one step, so one press counts
                    // once.
                    if (!finishing && stopRequest.exchange(false)) {
                        result.stoppedByUser = true;
                        finishing = true;
                        source.Stop();
                    }
                    break;
                case StepKind::Message: {
                    const int64_t intended = IntendedNanos(step, delay);
                    const Clock::time_point due = origin + std::chrono::nanoseconds(intended);
                    bool skip = false;
                    // Once aborted is set this loop is passed over, and each remaining message
                    // goes out without a wait.
                    while (!result.aborted) {
                        if (abort_.load()) {
                            result.aborted = true;
                            // If a stop was already given, the waiting message is itself a
                            // finishing one: it is still sent, and Stop is not called again.
                            if (!finishing) {
                                // The message that was waiting is dropped; the
                                // finishing messages follow at once.
                                finishing = true;
                                skip = true;
                                source.Stop();
                            }
                            break;
                        }
                        const Clock::time_point now = Clock::now();
                        if (now >= due) break;
                        const Clock::time_point mark = origin + std::chrono::seconds(nextSecond);
                        // Short naps while the deadline is far, so Abort is noticed.
                        Clock::time_point wake = due < mark ? due : mark;
                        // The earliest of three times wins: at 0.95 s with a message due at 2.5 s,
                        // the mark at 1 s comes before the nap's end at 1.05 s.
                        const Clock::time_point nap = now + std::chrono::milliseconds(100);
                        if (nap < wake) wake = nap;
                        std::this_thread::sleep_until(wake);
                        // One mark is reported per pass; marks already gone by make the next
                        // sleeps return at once until the count has caught up or the message is
                        // due.
                        if (Clock::now() >= mark) report(ElapsedTimeText(nextSecond++), false);
                    }
                    if (!skip) output.ShortMessage(step.message, intended / 1000);
                    break;
                }
            }
        }
        result.elapsedSeconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - origin).count();
        report(ElapsedTimeText(result.elapsedSeconds), true);
    } catch (...) {
        result.failed = true;
    }
    // Kept apart from the playing, so that the output is closed after a failure there too.
    try {
        output.Close();
    } catch (...) {
        result.failed = true;
    }
    // Stored before the thread clears running_, so whoever sees running() turn false after a
    // performance reads its final outcome.
    std::lock_guard lock(mutex_);
    outcome_ = result;
}

}  // namespace keyloom
