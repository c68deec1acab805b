/*
 * Renders a performance to 16-bit stereo samples and packs them as a WAV file. RenderPerformance
 * pulls steps without waiting: it renders sound up to a message's frame and only then applies the
 * message, so the count of rendered frames serves as the clock. After the last step it renders the
 * die-away and trims its silent end. RenderToWav checks the length, has WavFileBytes build the
 * whole file in memory and writes it out.
 */
#include "playback/Render.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "playback/MidiOutput.h"
#include "playback/SynthMessages.h"
#include "playback/SynthOutput.h"
#include "playback/TickEngine.h"
#include "shell/FileUtil.h"
#include "shell/Shell.h"

namespace keyloom {

namespace {
// Packed as ApplyToSynth unpacks them: the status byte 0xB0 lowest, the controller number above
// it.
constexpr uint32_t kAllSoundOff = 0x78B0u;
constexpr uint32_t kAllNotesOff = 0x7BB0u;

// Renders `frames` more frames onto the end of `out`.
void RenderFrames(fluid_synth_t* synth, std::vector<int16_t>& out, int64_t frames) {
    constexpr int64_t kChunk = 4096;
    while (frames > 0) {
        // The chunk limit keeps the count within an int, however many frames are asked for.
        const int n = static_cast<int>(std::min(frames, kChunk));
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) * 2);
        // Both channels share one buffer: left starts at offset 0, right at 1, each with a stride
        // of 2. The pointer is taken after the resize, which may move the data.
        fluid_synth_write_s16(synth, n, out.data() + at, 0, 2, out.data() + at, 1, 2);
        frames -= n;
    }
}

// Lowest byte first, as WAV needs: 0x1234 in two bytes becomes 34 12.
void PutLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::expected<RenderResult, RenderError> RenderPerformance(StepSource& source, const RenderOptions& options) {
    const int rate = options.sampleRate > 0 ? options.sampleRate : 44100;
    OfflineSynth offline(options.soundFont, rate);
    if (!offline.synth) {
        RenderError e;
        e.midiError = offline.error;
        e.text = offline.error == kMidiErrNoSoundFont
                     ? (options.soundFont.empty() ? std::string("No SoundFont found")
                                                  : "The SoundFont " + options.soundFont + " cannot be loaded")
                     : std::string("The synthesizer cannot be created");
        return std::unexpected(e);
    }
    fluid_synth_t* synth = offline.synth;
    RenderResult result;
    result.sampleRate = rate;
    const int delay = source.delay();
    int64_t rendered = 0;
    int64_t lastIntended = 0;
    for (;;) {
        const EngineStep step = source.Next();
        if (step.kind == StepKind::End) break;
        // Polls are passed over, so nothing here ever stops the source early.
        if (step.kind != StepKind::Message) continue;
        const int64_t nanos = IntendedNanos(step, delay);
        // Half the divisor is added before dividing: at 44100 Hz, 1,000,000 ns is 44.1 frames and
        // gives 44.
        lastIntended = std::max(lastIntended, nanos);
        // The frame at which the message is due, to the nearest frame.
        const int64_t frame = (nanos * rate + 500000000) / 1000000000;
        // A message due at or before the current frame is applied at once; the clock never runs
        // backwards.
        if (frame > rendered) {
            RenderFrames(synth, result.samples, frame - rendered);
            rendered = frame;
        }
        ApplyToSynth(synth, step.message == kAllSoundOff ? kAllNotesOff : step.message);
    }
    result.musicSeconds = static_cast<double>(lastIntended) / 1e9;
    // The die-away: on until the output has stayed at or below the threshold
    // for silenceSeconds, at most maxTailSeconds.
    const int64_t musicEnd = rendered;
    // At least 1, so the loop below examines one step even when no silence is asked for, provided
    // the cap allows a tail.
    const int64_t quietNeeded = std::max<int64_t>(1, static_cast<int64_t>(options.silenceSeconds * rate));
    const int64_t cap = static_cast<int64_t>(std::max(0.0, options.maxTailSeconds) * rate);
    // Starting at -1 makes a wholly silent tail keep exactly musicEnd frames.
    int64_t lastLoud = -1;  // the last frame above the threshold, counted from musicEnd
    constexpr int64_t kStep = 1024;
    int64_t tail = 0;
    // The difference is the length of the quiet run so far. It is tested once per step: 0.5 s at
    // 44100 Hz needs 22050 frames, so a silent tail ends after 22 steps, at 22528.
    while (tail < cap && tail - (lastLoud + 1) < quietNeeded) {
        const int64_t n = std::min(kStep, cap - tail);
        const size_t at = result.samples.size();
        RenderFrames(synth, result.samples, n);
        for (int64_t f = 0; f < n; ++f) {
            const int l = std::abs(static_cast<int>(result.samples[at + static_cast<size_t>(f) * 2]));
            const int r = std::abs(static_cast<int>(result.samples[at + static_cast<size_t>(f) * 2 + 1]));
            if (l > options.silenceThreshold || r > options.silenceThreshold) lastLoud = tail + f;
        }
        tail += n;
    }
    // The silent end is not kept.
    result.samples.resize(static_cast<size_t>(musicEnd + lastLoud + 1) * 2);
    return result;
}

std::string WavFileBytes(const std::vector<int16_t>& interleaved, int sampleRate) {
    // Two bytes per value. The size must fit 32 bits, which RenderToWav checks before calling.
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::string s;
    s.reserve(44 + dataBytes);
    s += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    PutLe(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    PutLe(s, 16, 4);
    PutLe(s, 1, 2);  // PCM
    PutLe(s, 2, 2);  // stereo
    PutLe(s, static_cast<uint32_t>(sampleRate), 4);
    // Bytes per second: 44100 frames of 4 bytes make 176400.
    PutLe(s, static_cast<uint32_t>(sampleRate) * 4, 4);
    PutLe(s, 4, 2);   // bytes per frame
    PutLe(s, 16, 2);  // bits per sample
    s += "data";
    PutLe(s, dataBytes, 4);
    for (int16_t v : interleaved) PutLe(s, static_cast<uint16_t>(v), 2);
    return s;
}

std::expected<RenderResult, RenderError> RenderToWav(StepSource& source, const std::string& wavPath,
                                                     const RenderOptions& options) {
    auto result = RenderPerformance(source, options);
    if (!result) return result;
    // The sizes in a WAV header are 32-bit: a little over six hours of audio.
    if (result->samples.size() * 2 > 0xFFFFFFFFull - 36) {
        RenderError e;
        e.fileError = EFBIG;
        e.text = "The performance is too long for a WAV file";
        return std::unexpected(e);
    }
    auto written = WriteFileAtomically(wavPath, WavFileBytes(result->samples, result->sampleRate));
    if (!written) {
        RenderError e;
        e.fileError = written.error();
        e.text = "Cannot write " + wavPath + ": " + SystemErrorText(written.error());
        return std::unexpected(e);
    }
    return result;
}

}  // namespace keyloom
