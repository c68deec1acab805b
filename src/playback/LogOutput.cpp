/*
 * Writes MIDI messages to a text file, one line each, with the intended time, the measured time
 * since Open and the bytes in hexadecimal. Messages arriving while no file is open are dropped.
 */
#include "playback/LogOutput.h"

#include <unistd.h>

#include "playback/TickEngine.h"

namespace keyloom {

std::string LogLine(uint32_t message, int64_t intendedMicros, int64_t actualMicros) {
    uint8_t bytes[3];
    const int n = ShortMessageBytes(message, bytes);
    // Two 64-bit numbers, a blank and three bytes need at most 50 characters, so the line always
    // fits.
    char line[80];
    int len = std::snprintf(line, sizeof line, "%lld %lld", static_cast<long long>(intendedMicros),
                            static_cast<long long>(actualMicros));
    for (int i = 0; i < n; ++i) len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %02X", bytes[i]);
    return std::string(line, static_cast<size_t>(len));
}

int LogOutput::Open() {
    Close();
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) return kMidiErrLogFile;
    origin_ = std::chrono::steady_clock::now();
    return kMidiOk;
}

int LogOutput::handle() const { return static_cast<int>(getpid()); }

void LogOutput::ShortMessage(uint32_t message, int64_t intendedMicros) {
    // The clock is read first, so that formatting and writing do not add to the measured time.
    const auto now = std::chrono::steady_clock::now();
    if (!file_) return;
    const int64_t actual = std::chrono::duration_cast<std::chrono::microseconds>(now - origin_).count();
    const std::string line = LogLine(message, intendedMicros, actual);
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
}

void LogOutput::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace keyloom
