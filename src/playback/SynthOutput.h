#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI SoundFont, heard
// through its audio driver. Active Sensing is dropped.
#include <string>

#include <fluidsynth.h>

#include "playback/MidiOutput.h"

namespace keyloom {

class SynthOutput final : public MidiOutput {
public:
    explicit SynthOutput(std::string soundFont) : soundFont_(std::move(soundFont)) {}
    ~SynthOutput() override { Close(); }
    SynthOutput(const SynthOutput&) = delete;
    SynthOutput& operator=(const SynthOutput&) = delete;

    // Errors: 4 no SoundFont, 5 no audio device, 6 no synthesizer.
    int Open() override;
    int handle() const override;
    void ShortMessage(uint32_t message, int64_t intendedMicros) override;
    void Close() override;

private:
    std::string soundFont_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};

// A FluidSynth synthesizer without audio output, with the SoundFont loaded,
// at `sampleRate`; for rendering. Both are null on failure and `error` is 4
// (SoundFont) or 6 (synthesizer).
struct OfflineSynth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int error = 0;
    OfflineSynth(const std::string& soundFont, double sampleRate);
    ~OfflineSynth();
    OfflineSynth(const OfflineSynth&) = delete;
    OfflineSynth& operator=(const OfflineSynth&) = delete;
};

}  // namespace keyloom
