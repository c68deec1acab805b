/*
 * Checks the profile, an INI file of sections and keys, through real files in a temporary
 * directory. The tests cover reading what is not there, writing and replacing entries, two Profile
 * objects sharing one file, and a write that fails.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>

#include "shell/Profile.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::TempDir;

TEST(Profile, MissingFileSectionOrKeyReadsEmpty) {
    TempDir dir;
    Profile profile(dir / "none/profile.ini");
    EXPECT_EQ(profile.Get("KLX", "Nts"), "");
    // The file appears after the Profile was made and after a first Get, so the later reads
    // succeed only if Get looks at the file again.
    test::WriteFile(profile.path(), "[KLX]\nNts=500\n");
    EXPECT_EQ(profile.Get("KLXLink", "Nts"), "");
    EXPECT_EQ(profile.Get("KLX", "Tracks"), "");
    EXPECT_EQ(profile.Get("KLX", "Nts"), "500");
}

TEST(Profile, RoundTripKeysWithBlanksAndCreatesTheFolder) {
    TempDir dir;
    Profile profile(dir / "config/keyloom/profile.ini");
    ASSERT_TRUE(profile.Write("KLX", "File Path", "/home/pianist/My Music"));
    ASSERT_TRUE(profile.Write("KLX", "Adjustment Factor", "3"));
    ASSERT_TRUE(profile.Write("klx", "Resolution", "-1"));
    EXPECT_EQ(profile.Get("KLX", "File Path"), "/home/pianist/My Music");
    // The key is found whatever its case.
    EXPECT_EQ(profile.Get("KLX", "adjustment factor"), "3");
    EXPECT_EQ(profile.Get("klx", "Resolution"), "-1");
    // Overwriting keeps one entry.
    ASSERT_TRUE(profile.Write("KLX", "Adjustment Factor", "4"));
    EXPECT_EQ(profile.Get("KLX", "Adjustment Factor"), "4");
    std::string text = test::ReadFile(profile.path());
    // Get alone would not show a stale second line, so the text itself is searched.
    EXPECT_EQ(text.find("Adjustment Factor=3"), std::string::npos);
}

TEST(Profile, WriteKeepsEntriesAnotherProgramWroteMeanwhile) {
    TempDir dir;
    Profile klx(dir / "profile.ini");
    Profile link(dir / "profile.ini");
    ASSERT_TRUE(klx.Write("KLX", "Nts", "100"));
    ASSERT_TRUE(link.Write("KLXLink", "Pause", "3"));
    // This object last wrote before the other one did; writing from a remembered copy would lose
    // the KLXLink section.
    ASSERT_TRUE(klx.Write("KLX", "Tracks", "8"));
    EXPECT_EQ(klx.Get("KLXLink", "Pause"), "3");
    EXPECT_EQ(klx.Get("KLX", "Nts"), "100");
    EXPECT_EQ(klx.Get("KLX", "Tracks"), "8");
    // A new key goes into its own section, not at the end of the file.
    std::string text = test::ReadFile(klx.path());
    EXPECT_LT(text.find("Tracks=8"), text.find("[KLXLink]"));
}

TEST(Profile, FailedWriteReportsAndKeepsTheFile) {
    TempDir dir;
    Profile profile(dir / "ro/profile.ini");
    ASSERT_TRUE(profile.Write("KLX", "Nts", "100"));
    // Only the folder loses its write permission, not the file. Overwriting the file in place
    // would still work, so the expected failure depends on Write having to create something in the
    // folder.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    auto r = profile.Write("KLX", "Nts", "200");
    EXPECT_FALSE(r);
    EXPECT_EQ(profile.Get("KLX", "Nts"), "100");
}
