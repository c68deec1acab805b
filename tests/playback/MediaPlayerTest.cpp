/*
 * Tests how a .MID file is handed to an external player program. The path is derived from the
 * title's settings file, the command is built from the profile and split into words, and the
 * program is started as a child process that is polled until it ends. Small shell scripts and
 * sleep stand in for a real player, so no sound is needed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "playback/MediaPlayer.h"
#include "shell/Profile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;

namespace {

// A player that writes each of its arguments on a line of args.txt beside itself.
std::string WriteRecordingPlayer(const TempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    // The script empties args.txt before writing, so after a second start the file holds only that
    // run's arguments.
    WriteFile(path,
              "#!/bin/sh\n"
              "out=\"$(dirname \"$0\")/args.txt\"\n"
              ": > \"$out\"\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// Polls as the window does until the program has ended (a generous guard
// keeps a broken program from hanging the test; nothing is timed).
void WaitForEnd(MediaPlayerProcess& process) {
    // 6000 polls of 10 ms make a limit of about one minute.
    for (int i = 0; i < 6000 && !process.Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(process.Ended());
}

}  // namespace

TEST(MediaPlayer, MidPathReplacesTheLastThreeCharacters) {
    // Only the end of the path changes; the directory, also named SONG.PLY, keeps its name.
    EXPECT_EQ(MidPathOfSettings("/home/u/Keyloom/SONG.PLY/SONG.PLY"), "/home/u/Keyloom/SONG.PLY/SONG.MID");
    EXPECT_EQ(MidPathOfSettings(""), "");
}

TEST(MediaPlayer, CommandWordsAreSplitWithoutAShell) {
    struct Case {
        const char* command;
        std::vector<std::string> words;
    };
    // Double quotes keep blanks inside a word and can form an empty one. Shell characters such as
    // $, ; and * stay plain text.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"vlc", {"vlc"}},
        {"  timidity\t-Os  ", {"timidity", "-Os"}},
        {"\"/opt/my player/play\" -f", {"/opt/my player/play", "-f"}},
        {"play $HOME;rm *", {"play", "$HOME;rm", "*"}},
        {"a \"\" b", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SplitCommandWords(c.command), c.words);
    }
}

TEST(MediaPlayer, DefaultPlaysThroughFluidsynthWithTheSynthesizersSoundFont) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    ASSERT_TRUE(profile.Write("KLX", "SoundFont", "/sf/My Font.sf2"));
    // Without a Player entry the default command applies. Once one is set below, it replaces the
    // whole default, SoundFont included, and just the .MID path is appended.
    EXPECT_EQ(MediaPlayerCommand(profile, "/d/SONG.PLY/SONG.PLY"),
              (std::vector<std::string>{"fluidsynth", "-n", "-i", "-q", "/sf/My Font.sf2", "/d/SONG.PLY/SONG.MID"}));
    ASSERT_TRUE(profile.Write("KLX", "Player", "timidity -Os"));
    EXPECT_EQ(MediaPlayerCommand(profile, "/d/SONG.PLY/SONG.PLY"),
              (std::vector<std::string>{"timidity", "-Os", "/d/SONG.PLY/SONG.MID"}));
    EXPECT_EQ(MediaPlayerCommand(profile, ""), (std::vector<std::string>{"timidity", "-Os"}));
}

TEST(MediaPlayer, PlayerGetsTheMidPathAsItsLastArgument) {
    TempDir dir;
    const std::string player = WriteRecordingPlayer(dir, "my player.sh");
    Profile profile(dir / "profile.ini");
    // The temporary script has a blank in its name, so its path must be quoted to stay one word.
    ASSERT_TRUE(profile.Write("KLX", "Player", "\"" + player + "\" --flag"));
    // A title name with characters a shell would act on reaches the player as one word.
    const std::string settings = dir / "IT'S $HOME;X.PLY/IT'S $HOME;X.PLY";
    ScriptedUi ui;
    auto process = StartMediaPlayer(profile, settings, ui);
    ASSERT_TRUE(process.has_value());
    WaitForEnd(*process);
    EXPECT_TRUE(WIFEXITED(process->waitStatus()));
    EXPECT_EQ(ReadFile(dir / "args.txt"), "--flag\n" + dir / "IT'S $HOME;X.PLY/IT'S $HOME;X.MID\n");
    EXPECT_TRUE(ui.messages.empty());

    // No title: the player is started without a file.
    process = StartMediaPlayer(profile, "", ui);
    ASSERT_TRUE(process.has_value());
    WaitForEnd(*process);
    EXPECT_EQ(ReadFile(dir / "args.txt"), "--flag\n");
}

TEST(MediaPlayer, MissingProgramShowsTheMessageNamingIt) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    const std::string notRunnable = dir / "not-runnable";
    WriteFile(notRunnable, "#!/bin/sh\n");  // no execute permission
    // Three ways to fail: a name not found in PATH, a file without execute permission and a path
    // that does not exist. Each must be reported at the start, with no process returned, and the
    // message names the first word only, without its arguments.
    const std::string players[] = {"keyloom-no-such-player --x", notRunnable, dir / "missing/player"};
    for (const std::string& command : players) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(profile.Write("KLX", "Player", command));
        ScriptedUi ui;
        EXPECT_FALSE(StartMediaPlayer(profile, dir / "A.PLY/A.PLY", ui).has_value());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Program '" + SplitCommandWords(command).front() +
                                           "' is not available. Check if you have this program (the MIDI player "
                                           "set under Player), and if it's in your PATH");
        EXPECT_EQ(ui.messages[0].title, "Play .MID File");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    }
}

TEST(MediaPlayer, TerminateEndsAProgramThatStillRuns) {
    // Sleeps far longer than the test takes, so the program is surely still running at the first
    // check.
    auto process = StartProgram({"sleep", "30"});
    ASSERT_TRUE(process);
    EXPECT_FALSE(process->Ended());
    process->Terminate();
    // No polling is needed here: Terminate returns once the end of the program is known, and the
    // wait status shows that a signal ended it.
    EXPECT_TRUE(process->Ended());
    EXPECT_TRUE(WIFSIGNALED(process->waitStatus()));
    // An ended program is left as it is.
    process->Terminate();
    EXPECT_TRUE(process->Ended());
}
