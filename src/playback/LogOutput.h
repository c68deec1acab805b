#pragma once
// The log output: writes every message to a text file instead of an
// instrument, one line per message:
//   INTENDED ACTUAL BYTES
// INTENDED and ACTUAL are microseconds from the origin (the start of the
// set-up messages); INTENDED is the message's tick at 1/9000 s plus the
// `delay` pauses before it, ACTUAL when it reached this output. BYTES are
// the message's bytes in hexadecimal, status first, separated by blanks:
//   12345 12391 90 3C 40
// Active Sensing is written like every other message (one byte, FE).
#include <cstdio>
#include <string>

#include "playback/MidiOutput.h"

namespace keyloom {

class LogOutput final : public MidiOutput {
public:
    explicit LogOutput(std::string path) : path_(std::move(path)) {}
    ~LogOutput() override { Close(); }
    int Open() override;
    int handle() const override;
    void Begin(std::chrono::steady_clock::time_point origin) override { origin_ = origin; }
    void ShortMessage(uint32_t message, int64_t intendedMicros) override;
    void Close() override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point origin_{};
};

// One line of the log, without its line end.
std::string LogLine(uint32_t message, int64_t intendedMicros, int64_t actualMicros);

}  // namespace keyloom
