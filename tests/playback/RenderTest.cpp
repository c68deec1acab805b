/*
 * Renders small pieces to WAV through the tick engine and judges the result from the bytes on
 * disk. The first test checks the header field by field, then searches the left channel for its
 * strongest frequency; it is skipped where no SoundFont is installed. The second checks the error
 * given for a missing SoundFont.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PlaybackFixtures.h"
#include "playback/MidiOutput.h"
#include "playback/Render.h"
#include "shell/Profile.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;

namespace {
// Builds a little-endian number from its last byte down: 44 AC 00 00 gives 0xAC44 = 44100. The
// caller must keep at + bytes within the string.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// The power of `signal` at `hz` (Goertzel over a Hann-windowed block).
double PowerAt(const std::vector<double>& signal, double hz, double rate) {
    const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    const size_t n = signal.size();
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1));
        const double s0 = signal[i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Makes a full pass over the signal for each candidate. The start value of -1 lets the first
// candidate win, and on a tie the lower frequency stays.
double PeakBetween(const std::vector<double>& signal, double lo, double hi, double step, double rate) {
    double best = lo, bestPower = -1;
    for (double f = lo; f <= hi; f += step) {
        const double p = PowerAt(signal, f, rate);
        if (p > bestPower) bestPower = p, best = f;
    }
    return best;
}
}  // namespace

TEST(Render, A4RendersToAWavWhoseSpectrumPeaksAt440Hz) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    const std::string soundFont = FindSoundFont(profile);
    if (soundFont.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";

    // A4 for one second (9000 ticks), then the piece ends.
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{69, 9000, 100}});
    TickEngine engine(EngineInputFromPiece(piece));
    RenderOptions options;
    options.soundFont = soundFont;
    const std::string wav = dir / "a4.wav";
    auto result = RenderToWav(engine, wav, options);
    ASSERT_TRUE(result) << result.error().text;

    const std::string bytes = ReadFile(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(bytes, 20, 2), 1u);      // PCM
    EXPECT_EQ(Le(bytes, 22, 2), 2u);      // stereo
    EXPECT_EQ(Le(bytes, 24, 4), 44100u);  // frames per second
    EXPECT_EQ(Le(bytes, 34, 2), 16u);     // bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const uint32_t dataBytes = Le(bytes, 40, 4);
    ASSERT_EQ(dataBytes + 44, bytes.size());
    const size_t frames = dataBytes / 4;
    // The note's second and its die-away, no more than the cap after it.
    EXPECT_GT(frames, 44100u);
    EXPECT_LT(frames, 44100u * 11);

    // The left channel from 0.1 s to 0.9 s, while the key is down.
    std::vector<double> left;
    // A frame is 4 bytes, left sample first, so frame 4410 starts at byte 44 + 17640. The cast to
    // int16_t restores the sign: 0xFFFF becomes -1.
    for (size_t f = 4410; f < 39690; ++f) left.push_back(static_cast<int16_t>(Le(bytes, 44 + f * 4, 2)));
    double energy = 0;
    for (double v : left) energy += v * v;
    // Silence has the same power at every frequency, and the search would then just return its
    // lower bound.
    ASSERT_GT(energy, 0) << "the note sounds";
    // Over 0.8 s the main lobe of a Hann window is 5 Hz wide, so steps of 1 Hz cannot jump over
    // the peak.
    const double coarse = PeakBetween(left, 300, 600, 1.0, 44100);
    const double fine = PeakBetween(left, coarse - 2, coarse + 2, 0.05, 44100);
    EXPECT_NEAR(fine, 440.0, 2.0);
}

TEST(Render, MissingSoundFontIsReportedAndNoFileIsWritten) {
    TempDir dir;
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{69, 90, 100}});
    TickEngine engine(EngineInputFromPiece(piece));
    RenderOptions options;
    options.soundFont = dir / "missing.sf2";
    auto result = RenderToWav(engine, dir / "out.wav", options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().midiError, kMidiErrNoSoundFont);
    // ReadFile gives an empty string for a missing file.
    EXPECT_EQ(ReadFile(dir / "out.wav"), "");
}
