/*
 * Checks the parts of the shell that need no window: the search for the help file, the start-up
 * values and message texts, the choice of data directory, and number parsing. Files come from a
 * temporary directory, and ScriptedUi stands in for the user where a message is shown.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "shell/Shell.h"
#include "shell/Text.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::ScriptedUi;
using keyloom::test::TempDir;

TEST(FindHelpFile, ProgramDirectoryThenEachPathEntry) {
    TempDir dir;
    test::WriteFile(dir / "c/KLX.HLP", "<html></html>");
    // When the search fails, where is the bare file name, as helpFilePath then holds no directory.
    struct Case {
        std::string name;
        std::string programDir;
        std::string path;
        bool found;
        std::string where;
    } cases[] = {
        {"in the program's directory", dir / "c", "", true, dir / "c/KLX.HLP"},
        {"last PATH entry without trailing slash", dir / "a", (dir / "a") + ":" + (dir / "b") + ":" + (dir / "c"), true,
         dir / "c/KLX.HLP"},
        {"PATH entry with trailing slash", dir / "a", (dir / "c/") + ":", true, dir / "c/KLX.HLP"},
        {"empty PATH", dir / "a", "", false, "KLX.HLP"},
        {"missing and empty entries", dir / "a", "::" + (dir / "nowhere") + ":", false, "KLX.HLP"},
    };
    for (const auto& c : cases) {
        // Fresh values for each case, because FindHelpFile writes its result into the state.
        ShellState shell = StartUpValues("klx", c.programDir);
        EXPECT_EQ(FindHelpFile(shell, c.path), c.found) << c.name;
        EXPECT_EQ(shell.helpFilePath, c.where) << c.name;
    }
}

TEST(FindHelpFile, LinkProgramLooksForItsOwnFile) {
    TempDir dir;
    test::WriteFile(dir / "KLXLINK.HLP", "x");
    // The program name chooses the file: klxlink looks for KLXLINK.HLP, not KLX.HLP.
    ShellState shell = StartUpValues("klxlink", dir.path());
    EXPECT_TRUE(FindHelpFile(shell, ""));
    EXPECT_EQ(shell.helpFilePath, dir / "KLXLINK.HLP");
}

TEST(Shell, StartUpValuesAndMissingHelpText) {
    ShellState shell = StartUpValues("klx", "/opt/keyloom");
    EXPECT_EQ(shell.lineBreak, "\r\n");
    EXPECT_EQ(shell.versionText, "6.1");
    EXPECT_EQ(shell.supportFiles.front(), "klxlink - should be in the directory /opt/keyloom");
    EXPECT_EQ(shell.supportFiles[2], "KLX.HLP - should be in the directory /opt/keyloom");
    EXPECT_EQ(HelpFileMissingText(shell),
              "KLX.HLP not found in your path.\r\n\r\nCopy KLX.HLP to directory /opt/keyloom if you wish to "
              "obtain help while running this program.");
    EXPECT_EQ(GetTimerResolution(), 1000);
}

TEST(Shell, ShowErrorText) {
    ScriptedUi ui;
    ShowError(ui, ENOSPC);
    ASSERT_EQ(ui.messages.size(), 1u);
    // 28 is the value of ENOSPC on Linux, and the words are the system's own text for it.
    EXPECT_EQ(ui.messages[0].text, "Error 28 No space left on device");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
}

TEST(Shell, DataDirectoryFromProfileElseHome) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    setenv("HOME", dir.path().c_str(), 1);
    // The fallback has to be checked before the Write below, since a stored File Path takes
    // precedence over HOME.
    EXPECT_EQ(GetDataDirectory(profile), dir / "Keyloom");
    ASSERT_TRUE(profile.Write("KLX", "File Path", "/srv/music"));
    EXPECT_EQ(GetDataDirectory(profile), "/srv/music");
}

TEST(Text, NumericAndNumericValue) {
    struct Case {
        const char* text;
        bool numeric;
        double value;
    } cases[] = {
        {"12", true, 12},   {" -5 ", true, -5}, {"1.5", true, 1.5}, {"", false, 0},      {"-", false, 0},
        {"-5-", false, -5}, {"12ab", false, 12}, {"ab", false, 0},  {"00000-12", false, 0}, {"1e3", true, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << c.text;
        EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
    }
    // The blank stands where a negative number has its minus sign.
    EXPECT_EQ(NumberWithBlank(3), " 3");
    EXPECT_EQ(NumberWithBlank(-3), "-3");
}
