/*
 * Stands in for a MIDI device and logs what the player does with it. Device calls go to one list
 * in call order, short messages to two parallel lists, where the same index gives the message and
 * its intended time.
 */
#pragma once
// A MIDI output for tests: answers Open from a queue, records every call.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "PlaybackFixtures.h"
#include "playback/MidiOutput.h"

namespace keyloom::test {

class FakeOutput final : public MidiOutput {
public:
    std::deque<int> openResults;  // empty: 0
    int handleValue = 4242;
    // Called (on the player's thread) after each message is recorded.
    std::function<void(uint32_t)> onMessage;

    int Open() override {
        calls.push_back("Open");
        if (openResults.empty()) return 0;
        const int r = openResults.front();
        openResults.pop_front();
        return r;
    }
    int handle() const override { return handleValue; }
    void CloseHandle(int stored) override { calls.push_back("CloseHandle " + std::to_string(stored)); }
    void Begin(std::chrono::steady_clock::time_point) override { calls.push_back("Begin"); }
    void ShortMessage(uint32_t message, int64_t intendedMicros) override {
        {
            // Messages arrive on the player's thread, so a test reading them meanwhile must hold
            // this mutex.
            std::lock_guard lock(mutex);
            messages.push_back(Hex(message));
            intended.push_back(intendedMicros);
        }
        // Runs after the lock is released: the mutex is not recursive, and a callback that reads
        // the messages would otherwise deadlock.
        if (onMessage) onMessage(message);
    }
    void Close() override { calls.push_back("Close"); }

    std::vector<std::string> calls;
    std::mutex mutex;
    std::vector<std::string> messages;
    std::vector<int64_t> intended;
};

}  // namespace keyloom::test
