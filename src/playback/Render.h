#pragma once
// Rendering a performance into a WAV file: the tick engine run without any
// waiting into a FluidSynth synthesizer that has no audio driver. Each
// message is applied at its sample position (its intended time at the sample
// rate), as exactly as FluidSynth's 64-frame blocks allow, and the sound is
// rendered on until the last note has died away.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace keyloom {

class StepSource;

struct RenderOptions {
    std::string soundFont;          // required; FindSoundFont gives the usual one
    int sampleRate = 44100;         // frames per second
    int silenceThreshold = 8;       // a sample magnitude (of 32767) at or below which the output counts as silent
    double silenceSeconds = 0.5;    // how long it must stay silent after the music to end the file
    double maxTailSeconds = 10.0;   // the most that is rendered after the last message
};

struct RenderResult {
    std::vector<int16_t> samples;  // interleaved left/right, 16-bit
    int sampleRate = 44100;
    int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
    double musicSeconds = 0;  // the intended time of the last message
};

struct RenderError {
    int midiError = 0;  // 4 no SoundFont, 6 no synthesizer (the numbers of MidiOutput.h), else 0
    int fileError = 0;  // the errno value of a failed write, else 0
    std::string text;   // one line for the person who asked
};

// Runs `source` to its end (its polls never stop it) and renders the sound.
// The finishing all-sound-off becomes all-notes-off here, so that the last
// notes die away as they would after their note-offs instead of being cut.
std::expected<RenderResult, RenderError> RenderPerformance(StepSource& source, const RenderOptions& options);

// A 44-byte-header PCM WAV file of 16-bit stereo samples.
std::string WavFileBytes(const std::vector<int16_t>& interleaved, int sampleRate);

// RenderPerformance, then the WAV file written atomically (temporary file and
// rename), so a failed render never leaves half a file behind.
std::expected<RenderResult, RenderError> RenderToWav(StepSource& source, const std::string& wavPath,
                                                     const RenderOptions& options);

}  // namespace keyloom
