#pragma once
// An ALSA sequencer port (a hardware piano behind a USB cable, a software
// synthesizer, another program) reached through RtMidi. Every message goes
// out, Active Sensing included: an instrument that hears it stops its notes
// when the messages stop.
#include <memory>
#include <string>
#include <vector>

#include "playback/MidiOutput.h"

class RtMidiOut;

namespace keyloom {

class AlsaOutput final : public MidiOutput {
public:
    // `port`: a port name as ListAlsaPorts gives it, a unique part of one, or
    // its number in that list (from 0).
    explicit AlsaOutput(std::string port);
    ~AlsaOutput() override;
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    // Errors: 1 no ALSA sequencer, 2 no such port, 3 the port cannot be opened.
    int Open() override;
    int handle() const override;
    void ShortMessage(uint32_t message, int64_t intendedMicros) override;
    void Close() override;

private:
    std::string port_;
    std::unique_ptr<RtMidiOut> out_;
    bool sendFailed_ = false;
};

// The ALSA sequencer ports that take messages; empty when there is no sequencer.
std::vector<std::string> ListAlsaPorts();

// The index of `port` among `names`: an exact name, else a number in range,
// else the one name that contains it; -1 when none (or several) fit.
int FindAlsaPort(const std::vector<std::string>& names, const std::string& port);

}  // namespace keyloom
