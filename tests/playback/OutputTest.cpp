/*
 * Checks how a MIDI output is opened, named and logged. OpenMidiOutput runs against a fake whose
 * recorded calls reveal the order of its attempts, while a profile in a temporary directory
 * carries the handle between them. Port lookup and line formatting are tested as plain functions,
 * and a real log file is written, closed and then parsed back.
 */
#include <gtest/gtest.h>

#include "FakeOutput.h"
#include "playback/AlsaOutput.h"
#include "playback/LogOutput.h"
#include "playback/MidiOutput.h"
#include "shell/Profile.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;
using V = std::vector<std::string>;

TEST(OpenMidiOutput, SuccessWritesTheHandleToTheProfile) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    ScriptedUi ui;
    FakeOutput out;
    ASSERT_TRUE(OpenMidiOutput(out, profile, ui));
    EXPECT_EQ(out.calls, (V{"Open"}));
    EXPECT_EQ(profile.Get("KLX", "Handle"), "4242");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(OpenMidiOutput, FailureClosesTheStoredHandleAndTriesOnceMore) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    ASSERT_TRUE(profile.Write("KLXLink", "Handle", "17"));
    ScriptedUi ui;
    FakeOutput out;
    // One result is used per Open: the first attempt fails, the second returns 0. In between,
    // handle 17 is read from the profile and closed; 99 then replaces it in the same section, and
    // KLX stays empty.
    out.openResults = {kMidiErrNoAudioDevice, 0};
    out.handleValue = 99;
    ASSERT_TRUE(OpenMidiOutput(out, profile, ui, "KLXLink", "KLX - Link Files"));
    EXPECT_EQ(out.calls, (V{"Open", "CloseHandle 17", "Open"}));
    EXPECT_EQ(profile.Get("KLXLink", "Handle"), "99");
    EXPECT_EQ(profile.Get("KLX", "Handle"), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST(OpenMidiOutput, SecondFailureShowsTheErrorOfTheSecondAttempt) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    ASSERT_TRUE(profile.Write("KLX", "Handle", "5"));
    ScriptedUi ui;
    FakeOutput out;
    out.openResults = {kMidiErrNoAudioDevice, kMidiErrNoSuchPort};
    EXPECT_FALSE(OpenMidiOutput(out, profile, ui));
    EXPECT_EQ(out.calls, (V{"Open", "CloseHandle 5", "Open"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The first code is dropped; the number in the text belongs to kMidiErrNoSuchPort, the result
    // of the retry.
    EXPECT_EQ(ui.messages[0].text, "Can't open the MIDI interface - error 2");
    EXPECT_EQ(ui.messages[0].title, "Keyloom");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    // The stored handle outlives a failed open.
    EXPECT_EQ(profile.Get("KLX", "Handle"), "5");
}

TEST(MidiOutputs, NamesAndDefaults) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    EXPECT_EQ(DefaultOutputName(profile), "synth");
    ASSERT_TRUE(profile.Write("KLX", "Output", "log:/tmp/x.log"));
    EXPECT_EQ(DefaultOutputName(profile), "log:/tmp/x.log");
    ASSERT_TRUE(profile.Write("KLX", "SoundFont", "/opt/piano.sf2"));
    EXPECT_EQ(FindSoundFont(profile), "/opt/piano.sf2");
    // A name that is no output cannot be opened; neither can a missing SoundFont.
    EXPECT_EQ(MakeMidiOutput("midi-mapper", "")->Open(), kMidiErrUnknownOutput);
    EXPECT_EQ(MakeMidiOutput("synth", dir / "none.sf2")->Open(), kMidiErrNoSoundFont);
    // What follows the log: prefix is a path. Its directory doesn't exist, and opening reports
    // that instead of creating it.
    EXPECT_EQ(MakeMidiOutput("log:" + (dir / "no/such/dir/x.log"), "")->Open(), kMidiErrLogFile);
    const V names = ListMidiOutputs();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "synth");
    EXPECT_EQ(names.back(), "log:FILE");
}

TEST(MidiOutputs, AlsaPortIsFoundByNameNumberOrUniquePart) {
    const V names = {"Midi Through:Midi Through Port-0 14:0", "Digital Piano:Digital Piano MIDI 1 20:0",
                     "FLUID Synth (123):Synth input port (123:0) 128:0"};
    EXPECT_EQ(FindAlsaPort(names, names[1]), 1);
    // A number is a zero-based index and isn't tried as a part of a name: 3 is one past the end
    // and gives -1, although that digit occurs in names[2] alone, inside 123.
    EXPECT_EQ(FindAlsaPort(names, "2"), 2);
    EXPECT_EQ(FindAlsaPort(names, "Digital Piano"), 1);
    EXPECT_EQ(FindAlsaPort(names, "20:0"), 1);
    EXPECT_EQ(FindAlsaPort(names, ":0"), -1);  // every port has it
    EXPECT_EQ(FindAlsaPort(names, "3"), -1);
    EXPECT_EQ(FindAlsaPort(names, "Organ"), -1);
}

TEST(LogOutput, OneLinePerMessageWithIntendedActualAndBytes) {
    // The lowest byte is the status and comes first: 0x403C90 gives 90 3C 40. The status fixes the
    // length, so C0 takes one data byte and FE none.
    EXPECT_EQ(LogLine(0x403C90u, 1234, 1300), "1234 1300 90 3C 40");
    EXPECT_EQ(LogLine(0xFEu, 0, 7), "0 7 FE");
    EXPECT_EQ(LogLine(0x05C0u, 5, 6), "5 6 C0 05");

    TempDir dir;
    LogOutput log(dir / "play.log");
    ASSERT_EQ(log.Open(), 0);
    log.Begin(std::chrono::steady_clock::now());
    log.ShortMessage(0x7CB0u, 0);
    log.ShortMessage(0xFEu, 111);
    log.ShortMessage(0x00003C90u, 2222);
    log.Close();
    const std::string text = ReadFile(dir / "play.log");
    std::vector<std::string> lines;
    for (size_t b = 0, e; b < text.size(); b = e + 1) {
        e = text.find('\n', b);
        // Stopping here matters: with e at npos, e + 1 wraps to 0 and the loop would start over
        // without end.
        ASSERT_NE(e, std::string::npos) << "every line ends with a line feed";
        lines.push_back(text.substr(b, e - b));
    }
    ASSERT_EQ(lines.size(), 3u);
    const V expectedBytes = {"B0 7C 00", "FE", "90 3C 00"};
    const long long expectedIntended[] = {0, 111, 2222};
    for (size_t i = 0; i < 3; ++i) {
        long long intended = -1, actual = -1;
        int used = 0;
        // %n stores the characters consumed and isn't counted in the result, hence 2. The blank
        // before it skips the separator, so used points at the first byte.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lld %lld %n", &intended, &actual, &used), 2) << lines[i];
        EXPECT_EQ(intended, expectedIntended[i]);
        EXPECT_GE(actual, 0);
        EXPECT_EQ(lines[i].substr(static_cast<size_t>(used)), expectedBytes[i]);
    }
}
