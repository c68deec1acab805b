/*
 * Exercises the timing tables of a piece: allocating them, appending items to the current track
 * and widening them. Tables must be allocated and currentTrack set before an item is stored.
 * Tracks and positions count from 1, and itemPointer holds the next free position of each track,
 * so storing, the capacity check and clearing all turn on it. ScriptedUi collects the messages and
 * track counts for the tests to compare.
 */
#include <gtest/gtest.h>

#include "model/Piece.h"
#include "support/ScriptedUi.h"

using namespace keyloom;
using keyloom::test::ScriptedUi;

namespace {
// Sets the two sizes and nothing more; the tables do not exist until AllocateTimingTable has run.
Piece SmallPiece(int tracks, int items) {
    Piece piece;
    piece.settings.numberOfTracks = static_cast<int16_t>(tracks);
    piece.settings.itemsPerTrack = static_cast<int16_t>(items);
    return piece;
}
}  // namespace

TEST(AllocateTimingTable, SizesClearsAndShowsZeroCounts) {
    ScriptedUi ui;
    Piece piece = SmallPiece(3, 10);
    // A leftover value, so that the check below proves the allocation resets it.
    piece.preparedFlag = "yes";
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    // Row 0 and column 0 are spare, so 3 tracks and 10 items need 4 rows and 11 columns, and track
    // and position serve directly as indexes.
    EXPECT_EQ(piece.pitchCode.rows(), 4);
    EXPECT_EQ(piece.pitchCode.columns(), 11);
    EXPECT_EQ(piece.locationTable.columns(), 51);
    EXPECT_EQ(piece.rangeStart.columns(), 5);
    for (int t = 0; t <= 3; ++t) {
        EXPECT_EQ(piece.itemCount[t], 0);
        EXPECT_EQ(piece.itemPointer[t], 1);
    }
    EXPECT_EQ(piece.preparedFlag, "");
    // One character per track, with "1" for selected.
    EXPECT_EQ(piece.trackSelection, "111");
    EXPECT_EQ(ui.trackCounts.size(), 3u);
    EXPECT_EQ(ui.trackCounts[3], "0");
    EXPECT_TRUE(ui.messages.empty());

    // A second allocation clears what the first held.
    piece.currentTrack = 2;
    StoreTiming(piece, ui, {100, 60, 64, 1});
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    EXPECT_EQ(piece.duration(2, 1), 0);
    EXPECT_EQ(piece.itemPointer[2], 1);
}

TEST(AllocateTimingTable, RefusesSizesTheTablesCannotHold) {
    // Valid sizes are 1 to 16 tracks and 1 to 32766 items. With the spare column, 32767 items
    // would need 32768 columns, one more than an int16_t can count.
    for (auto [tracks, items] : {std::pair{0, 10}, {17, 10}, {16, 0}, {16, 32767}, {16, -5}}) {
        ScriptedUi ui;
        Piece piece = SmallPiece(tracks, items);
        EXPECT_FALSE(AllocateTimingTable(piece, ui)) << tracks << " " << items;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Reduce the number of items and/or tracks under Miscellaneous");
        EXPECT_EQ(ui.messages[0].title, "Out of Memory Error");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_FALSE(piece.tablesAllocated);
    }
    ScriptedUi ui;
    Piece piece = SmallPiece(16, 32766);
    EXPECT_TRUE(AllocateTimingTable(piece, ui));
}

TEST(StoreTiming, RoundsHalvesUpwards) {
    ScriptedUi ui;
    Piece piece = SmallPiece(1, 10);
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    piece.currentTrack = 1;
    // Exactly half goes up: 2.5 becomes 3 and 562.5 becomes 563, while 2.49 becomes 2.
    for (double ticks : {2.5, 2.49, 562.5, 0.0}) StoreTiming(piece, ui, {ticks, 60, 64, 3});
    EXPECT_EQ(piece.duration(1, 1), 3);
    EXPECT_EQ(piece.duration(1, 2), 2);
    EXPECT_EQ(piece.duration(1, 3), 563);
    EXPECT_EQ(piece.duration(1, 4), 0);
    EXPECT_EQ(piece.pitchCode(1, 1), 60);
    EXPECT_EQ(piece.velocity(1, 1), 64);
    EXPECT_EQ(piece.barNumber(1, 1), 3);
    // Four items are stored, so the next free position is 5.
    EXPECT_EQ(piece.itemPointer[1], 5);
    EXPECT_FALSE(piece.capacityReached);
}

TEST(StoreTiming, CapacityMessageOnTheLastPosition) {
    ScriptedUi ui;
    Piece piece = SmallPiece(2, 5);
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    piece.currentTrack = 1;
    for (int i = 1; i <= 4; ++i) {
        StoreTiming(piece, ui, {1000, 60, 64, 1});
        ASSERT_FALSE(piece.capacityReached) << i;
    }
    // The fifth item fills the last position: it is still stored, but the flag and the message
    // come with it and not with a sixth attempt.
    StoreTiming(piece, ui, {1000, 60, 64, 1});
    EXPECT_TRUE(piece.capacityReached);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "MAXIMUM CAPACITY FOR TRACK 1 HAS BEEN REACHED. Use Miscellaneous,Set Parameters to try to increase "
              "capacity.");
    EXPECT_EQ(ui.messages[0].title, "Space Limitation");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Stop);
    // The fifth item stays in the table but nothing is stored beyond it.
    EXPECT_EQ(piece.duration(1, 5), 1000);
    // Clearing the flag by hand shows that the refusal rests on the pointer: at 6, beyond the 5
    // positions, nothing is stored and the flag is set again.
    piece.capacityReached = false;
    StoreTiming(piece, ui, {1000, 60, 64, 1});
    EXPECT_TRUE(piece.capacityReached);
    EXPECT_EQ(piece.itemPointer[1], 6);
}

TEST(StoreTiming, LengthBeyond32BitsIsAnError) {
    ScriptedUi ui;
    Piece piece = SmallPiece(1, 5);
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    piece.currentTrack = 1;
    // 5e9 exceeds the 32-bit limit of 2147483647. Nothing is stored, the pointer stays at 1, and
    // the same flag as for a full track tells the caller to stop.
    StoreTiming(piece, ui, {5e9, 60, 64, 1});
    EXPECT_TRUE(piece.capacityReached);
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind with position 0 tests whether the text starts with "Error ".
    EXPECT_EQ(ui.messages[0].text.rfind("Error ", 0), 0u);
    EXPECT_EQ(piece.itemPointer[1], 1);
}

TEST(GrowTimingColumns, KeepsContents) {
    ScriptedUi ui;
    Piece piece = SmallPiece(2, 3);
    ASSERT_TRUE(AllocateTimingTable(piece, ui));
    piece.currentTrack = 2;
    StoreTiming(piece, ui, {7, 61, 50, 2});
    piece.settings.itemsPerTrack = 8;
    // Growing from 3 to 8 items gives 9 columns; each item keeps its track and position, and the
    // added columns are zero.
    GrowTimingColumns(piece);
    EXPECT_EQ(piece.duration.columns(), 9);
    EXPECT_EQ(piece.duration(2, 1), 7);
    EXPECT_EQ(piece.pitchCode(2, 1), 61);
    EXPECT_EQ(piece.duration(2, 8), 0);
}
