#pragma once
// The real-time player: runs a step source (the tick engine) on a thread of
// its own and sends each message to the output at its intended time, one
// tick being 1/9000 s and each `delay` pause `delay` microseconds. Sleeps are
// absolute (steady_clock, sleep_until) and computed from each message's
// intended time, never from the last wake-up, so lateness never adds up.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace keyloom {

class MidiOutput;
class StepSource;

// "Time: h:mm:ss": hours without a leading zero, minutes and seconds in two digits.
std::string ElapsedTimeText(int64_t seconds);

struct PlayOutcome {
    bool stoppedByUser = false;  // the stop request (space bar) ended the performance
    bool aborted = false;        // Abort() ended it
    bool failed = false;         // an unexpected failure ended it early (nothing was thrown out)
    bool realtime = false;       // the thread got real-time scheduling (SCHED_FIFO)
    int64_t elapsedSeconds = 0;  // from the start of the set-up messages to the end of the loop
};

class Player {
public:
    // Called on the player's thread, never on the UI thread: whenever the
    // whole seconds since the start change while playing (finished false),
    // and once when the performance is over (finished true), after the
    // finishing messages and before the output is closed. A window posts the
    // text to its own thread.
    using ElapsedCallback = std::function<void(const std::string& text, bool finished)>;

    Player() = default;
    // Ends a performance that still runs (as Abort) and waits for it.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Starts playing `source` to the open `output` on a new thread and
    // returns at once. `stopRequest` is cleared first, so a press of the
    // space bar before the performance does not end it; setting it later
    // ends the performance at the next poll with the finishing messages.
    // When the source is done, the output is closed (on the player's thread).
    // `source`, `output` and `stopRequest` must outlive the performance
    // (until Wait returns). Returns false, with the output closed, when a
    // performance is running already or no thread can be started.
    bool Start(StepSource& source, MidiOutput& output, std::atomic<bool>& stopRequest, ElapsedCallback onElapsed);

    // Ends the performance now, without waiting for the next poll: the
    // finishing messages are sent at once (the window is closing).
    void Abort() { abort_.store(true); }
    // Waits until the performance is over; then outcome() holds its result.
    void Wait();
    // True from Start until the player's thread has finished.
    bool running() const { return running_.load(); }
    PlayOutcome outcome() const;

private:
    void Run(StepSource& source, MidiOutput& output, std::atomic<bool>& stopRequest, const ElapsedCallback& onElapsed);

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> abort_{false};
    mutable std::mutex mutex_;
    PlayOutcome outcome_;
};

}  // namespace keyloom
