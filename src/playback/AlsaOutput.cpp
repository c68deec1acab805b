#include "playback/AlsaOutput.h"

#include <unistd.h>

#include <rtmidi/RtMidi.h>

#include "playback/TickEngine.h"
#include "shell/Text.h"

namespace keyloom {

namespace {
// RtMidi reports through exceptions unless it has an error callback; the
// callback keeps every report inside this file (and off standard error).
void IgnoreError(RtMidiError::Type, const std::string&, void* lastError) {
    *static_cast<bool*>(lastError) = true;
}

std::unique_ptr<RtMidiOut> OpenSequencer() {
    // Without the sequencer device there is nothing to ask (and the ALSA
    // library would only print its complaint on standard error).
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
    try {
        return std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Keyloom");
    } catch (...) {
        return nullptr;
    }
}

std::vector<std::string> PortNames(RtMidiOut& out) {
    std::vector<std::string> names;
    try {
        const unsigned n = out.getPortCount();
        for (unsigned i = 0; i < n; ++i) names.push_back(out.getPortName(i));
    } catch (...) {
        names.clear();
    }
    return names;
}
}  // namespace

AlsaOutput::AlsaOutput(std::string port) : port_(std::move(port)) {}
AlsaOutput::~AlsaOutput() { Close(); }

int FindAlsaPort(const std::vector<std::string>& names, const std::string& port) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == port) return static_cast<int>(i);
    // A number is the port's place in the list and nothing else.
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) {
        const auto n = ParseWhole(port, 0, static_cast<long long>(names.size()) - 1);
        return n ? static_cast<int>(*n) : -1;
    }
    int found = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!port.empty() && names[i].find(port) != std::string::npos) {
            if (found >= 0) return -1;
            found = static_cast<int>(i);
        }
    }
    return found;
}

std::vector<std::string> ListAlsaPorts() {
    auto out = OpenSequencer();
    if (!out) return {};
    bool failed = false;
    out->setErrorCallback(IgnoreError, &failed);
    return PortNames(*out);
}

int AlsaOutput::Open() {
    Close();
    auto out = OpenSequencer();
    if (!out) return kMidiErrNoSequencer;
    bool failed = false;
    out->setErrorCallback(IgnoreError, &failed);
    const int index = FindAlsaPort(PortNames(*out), port_);
    if (index < 0) return kMidiErrNoSuchPort;
    try {
        out->openPort(static_cast<unsigned>(index), "Keyloom");
    } catch (...) {
        failed = true;
    }
    if (failed || !out->isPortOpen()) return kMidiErrPortUnavailable;
    // From here on a failed send is noted and otherwise ignored.
    out->setErrorCallback(IgnoreError, &sendFailed_);
    out_ = std::move(out);
    return kMidiOk;
}

int AlsaOutput::handle() const { return static_cast<int>(getpid()); }

void AlsaOutput::ShortMessage(uint32_t message, int64_t) {
    if (!out_) return;
    uint8_t bytes[3];
    const int n = ShortMessageBytes(message, bytes);
    try {
        out_->sendMessage(bytes, static_cast<size_t>(n));
    } catch (...) {
        // The result of sending is not examined; playing goes on.
    }
}

void AlsaOutput::Close() {
    if (!out_) return;
    try {
        out_->closePort();
    } catch (...) {
    }
    out_.reset();
}

}  // namespace keyloom
