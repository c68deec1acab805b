#include <gtest/gtest.h>

#include "model/SettingsFile.h"
#include "support/ScriptedUi.h"

using namespace keyloom;
using keyloom::test::ScriptedUi;

namespace {

// EXPECT is used here because a fatal ASSERT cannot stand in a function that returns a value.
Piece AllocatedPiece(int tracks, int items) {
    Piece piece;
    piece.settings.numberOfTracks = static_cast<int16_t>(tracks);
    piece.settings.itemsPerTrack = static_cast<int16_t>(items);
    ScriptedUi ui;
    EXPECT_TRUE(AllocateTimingTable(piece, ui));
    return piece;
}

}  // namespace

TEST(SettingsFile, EmptyTitleWritesLineOneOnly) {
    Piece piece = AllocatedPiece(16, 2000);
    piece.settings.savedDirectory = "/data";
    // The order is tempo, active sense, directory, description, "N", delay, tempo adjustment,
    // tracks, items per track and adjustment factor. Without items no group line follows.
    EXPECT_EQ(BuildSettingsFile(piece), "\"60\",2196,\"/data\",\"\",\"N\",2090,9000,16,2000,2\r\n");
}

TEST(SettingsFile, GroupsAreTwentyZeroPaddedDigits) {
    // The fields are two digits of track, three of pitch, eight of duration, three of velocity and
    // four of bar: 01 060 00009000 064 0001.
    EXPECT_EQ(FormatItemGroup(1, 60, 9000, 64, 1), "01060000090000640001");
    EXPECT_EQ(FormatItemGroup(16, 131, 0, 999, 9999), "16131000000009999999");
    // A negative duration: zeros, then the minus sign and the digits.
    EXPECT_EQ(FormatItemGroup(3, 0, -123, 0, 12), "03000" "0000-123" "000" "0012");
    // Values too wide for their field are limited, never widen the group.
    EXPECT_EQ(FormatItemGroup(3, 60, 123456789, 1000, 10000), "03060999999999999999");
    // The minus sign takes one of the eight places, so a negative duration is limited to seven
    // nines.
    EXPECT_EQ(FormatItemGroup(3, 60, -123456789, 1, 1).substr(5, 8), "-9999999");
}

TEST(SettingsFile, TwentySevenItemsOnOneTrackMakeThreeLines) {
    Piece piece = AllocatedPiece(3, 100);
    piece.settings.savedDirectory = "/music";
    piece.settings.description = "Minuet";
    for (int p = 1; p <= 27; ++p) {
        piece.pitchCode(2, p) = static_cast<int16_t>(59 + p);
        piece.duration(2, p) = 9000;
        piece.velocity(2, p) = 64;
        // Four items to a bar: items 1 to 4 get bar 1, and item 27 gets 30 / 4 = 7.
        piece.barNumber(2, p) = static_cast<int16_t>((p + 3) / 4);
    }
    // The tables were filled directly, so the count has to be set by hand before anything is
    // written.
    piece.itemCount[2] = 27;
    // A position beyond itemCount is not written.
    piece.pitchCode(2, 28) = 77;

    std::string expected = "\"60\",2196,\"/music\",\"Minuet\",\"N\",2090,9000,3,100,2\r\n";
    for (int p = 1; p <= 27; ++p) {
        expected += FormatItemGroup(2, 59 + p, 9000, 64, (p + 3) / 4);
        // 27 items make lines of 13, 13 and 1 groups; the last, short line is closed as well.
        if (p == 13 || p == 26 || p == 27) expected += "\r\n";
    }
    const std::string bytes = BuildSettingsFile(piece);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2, 20), "02060000090000640001");

    const SettingsFileContent back = ParseSettingsFile(bytes);
    ASSERT_TRUE(back.hasLine1);
    EXPECT_EQ(back.settings, piece.settings);
    ASSERT_EQ(back.groups.size(), 27u);
    EXPECT_EQ(back.groups[26].track, 2);
    EXPECT_EQ(back.groups[26].pitchCode, 86);
    EXPECT_EQ(back.groups[26].duration, 9000);
    EXPECT_EQ(back.groups[26].velocity, 64);
    EXPECT_EQ(back.groups[26].barNumber, 7);
}

TEST(SettingsFile, LinesNeverMixTracks) {
    Piece piece = AllocatedPiece(3, 100);
    // Track 2 stays empty and leaves no line. Track 1 ends its line after two groups instead of
    // letting track 3 fill it up.
    for (int t : {1, 3}) {
        for (int p = 1; p <= 2; ++p) piece.duration(t, p) = 100 * t + p;
        piece.itemCount[t] = 2;
    }
    const std::string bytes = BuildSettingsFile(piece);
    const std::string lines = bytes.substr(bytes.find("\r\n") + 2);
    EXPECT_EQ(lines, FormatItemGroup(1, 0, 101, 0, 0) + FormatItemGroup(1, 0, 102, 0, 0) + "\r\n" +
                         FormatItemGroup(3, 0, 301, 0, 0) + FormatItemGroup(3, 0, 302, 0, 0) + "\r\n");
}

TEST(SettingsFile, DescriptionWithCommasAndLineBreaksReadsBackWhole) {
    Piece piece = AllocatedPiece(2, 10);
    piece.settings.tempo = "72";
    piece.settings.savedDirectory = "/home/ann/My, Music";
    piece.settings.description = "Sonata, first movement\r\nAllegro, ma non troppo";
    piece.duration(1, 1) = 4500;
    piece.itemCount[1] = 1;
    const std::string bytes = BuildSettingsFile(piece);
    const SettingsFileContent back = ParseSettingsFile(bytes);
    EXPECT_EQ(back.fields.size(), 10u);
    EXPECT_EQ(back.settings, piece.settings);
    ASSERT_EQ(back.groups.size(), 1u);
    EXPECT_EQ(back.groups[0].duration, 4500);
}

TEST(SettingsFile, DoubleQuoteIsStoredAsApostrophe) {
    PieceSettings s;
    s.savedDirectory = "/d";
    s.description = "The \"Moonlight\" sonata";
    // A double quote inside the description would end its field early; as an apostrophe it leaves
    // the ten fields intact.
    EXPECT_EQ(FormatSettingsLine1(s), "\"60\",2196,\"/d\",\"The 'Moonlight' sonata\",\"N\",2090,9000,16,2000,2\r\n");
    EXPECT_EQ(ParseSettingsFile(FormatSettingsLine1(s)).settings.description, "The 'Moonlight' sonata");
}

TEST(SettingsFile, ReadsNumbersByTheirNumericValue) {
    // Line 1 with LF only, fields that do not read as numbers, and missing fields.
    const SettingsFileContent c = ParseSettingsFile(
        "\"90\",0,\"C:\\MUSIC\",\"\",\"N\",abc,99999,4\n"
        "01060" "0000-123" "064" "0001"
        "02000" "00004500" "000" "0002"
        "0306\r\n"  // a cut group at the end of a line is ignored
        "\r\n"
        "16129" "00000000" "127" "0012\r\n");
    ASSERT_TRUE(c.hasLine1);
    EXPECT_EQ(c.settings.tempo, "90");
    EXPECT_EQ(c.settings.activeSense, 0);
    EXPECT_EQ(c.settings.savedDirectory, "C:\\MUSIC");
    // "abc" does not read as a number and gives 0, and so do the fields missing after the track
    // count.
    EXPECT_EQ(c.settings.delay, 0);
    EXPECT_EQ(c.settings.tempoAdjustment, 99999);
    EXPECT_EQ(c.settings.numberOfTracks, 4);
    EXPECT_EQ(c.settings.itemsPerTrack, 0);
    EXPECT_EQ(c.settings.adjustmentFactor, 0);
    // The cut "0306" and the empty line give no group, which leaves the two groups before the cut
    // and the one on the last line.
    ASSERT_EQ(c.groups.size(), 3u);
    // The zeros before the minus sign already form the number, so the value is 0.
    EXPECT_EQ(c.groups[0].duration, 0);  // "0000-123"
    EXPECT_EQ(c.groups[0].pitchCode, 60);
    EXPECT_EQ(c.groups[1].track, 2);
    EXPECT_EQ(c.groups[1].duration, 4500);
    EXPECT_EQ(c.groups[2].track, 16);
    EXPECT_EQ(c.groups[2].pitchCode, 129);
    EXPECT_EQ(c.groups[2].velocity, 127);
    EXPECT_EQ(c.groups[2].barNumber, 12);

    // hasLine1 tells an empty file from one whose settings are all zero.
    EXPECT_FALSE(ParseSettingsFile("").hasLine1);
    // Numbers beyond their type are limited to it.
    EXPECT_EQ(ParseSettingsFile("\"60\",1,\"\",\"\",\"N\",1,1,1,40000,1\r\n").settings.itemsPerTrack, 32767);
}
