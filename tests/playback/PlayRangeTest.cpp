/*
 * Checks how the Start and End texts of the Play dialog become event positions, and how tracks are
 * silenced. CheckPlayRange only judges the texts against a piece; ConfirmPlayRange also shows a
 * message for a missing location and, on acceptance, sets playPosition and playEnd, as
 * ApplyPlayRange does with a ready range. Suppress and Reinstate edit the suppression mask and
 * clear preparedFlag, so that the next play builds its copy anew.
 */
#include <gtest/gtest.h>

#include "PlaybackFixtures.h"
#include "playback/PlayRange.h"
#include "playback/Suppress.h"

using namespace keyloom;
using namespace keyloom::test;


TEST(PlayRange, FieldTextsAreCheckedByTheDialogRules) {
    struct Case {
        const char* start;
        const char* end;
        bool accepted;
        PlayRangeField field;
        int startLocation;
        int endLocation;
    };
    // Blank fields give 0, which stands for no location, and fractions are rounded: 2.4 becomes 2
    // and 4.6 becomes 5. In refused rows the two locations are fillers that the loop leaves
    // unchecked.
    const Case cases[] = {
        {"", "", true, PlayRangeField::None, 0, 0},
        {"  ", " ", true, PlayRangeField::None, 0, 0},
        {"2", "5", true, PlayRangeField::None, 2, 5},
        {" 2 ", "", true, PlayRangeField::None, 2, 0},
        {"", "5", true, PlayRangeField::None, 0, 5},
        {"2.4", "4.6", true, PlayRangeField::None, 2, 5},
        {"abc", "5", false, PlayRangeField::Start, 0, 0},
        {"2", "5x", false, PlayRangeField::End, 0, 0},
        {"-1", "", false, PlayRangeField::Start, 0, 0},
        {"51", "", false, PlayRangeField::Start, 0, 0},
        {"", "50.5", false, PlayRangeField::End, 0, 0},
        {"5", "2", false, PlayRangeField::None, 0, 0},  // End below Start: nothing happens
    };
    const Piece piece = ThreeTracksWithLocations();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "|" + c.end);
        const PlayRangeCheck check = CheckPlayRange(piece, c.start, c.end);
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, "");
        if (c.accepted) {
            EXPECT_EQ(check.range.startLocation, c.startLocation);
            EXPECT_EQ(check.range.endLocation, c.endLocation);
        }
    }
}

TEST(PlayRange, LocationMissingOnATrackIsRefusedWithItsMessage) {
    Piece piece = ThreeTracksWithLocations();
    piece.playEnd.Set(1, 5);
    ScriptedUi ui;
    // End first: both locations missing on track 3 give the End message.
    PlayRangeCheck check = ConfirmPlayRange(piece, ui, "7", "7");
    EXPECT_FALSE(check.accepted);
    EXPECT_EQ(check.field, PlayRangeField::End);
    check = ConfirmPlayRange(piece, ui, "7", "");
    EXPECT_FALSE(check.accepted);
    EXPECT_EQ(check.field, PlayRangeField::Start);
    ASSERT_EQ(ui.messages.size(), 2u);
    // Location 7 exists on track 1 only. Track 2 lacks it too, but its total is 0 and it is passed
    // over, so the messages name track 3.
    EXPECT_EQ(ui.messages[0].text, "End location for Track 3 is invalid");
    EXPECT_EQ(ui.messages[1].text, "Start location for Track 3 is invalid");
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.title, "Start-End selection");
        EXPECT_EQ(m.icon, MsgIcon::Stop);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    // A refused range changes nothing.
    EXPECT_EQ(piece.playEnd.Get(1), 5);
}

TEST(PlayRange, AcceptedRangeSetsEndsAndStartsOfTheTracksThatPlay) {
    Piece piece = ThreeTracksWithLocations();
    ScriptedUi ui;
    const PlayRangeCheck check = ConfirmPlayRange(piece, ui, "2", "5");
    ASSERT_TRUE(check.accepted);
    EXPECT_TRUE(ui.messages.empty());
    // Locations 2 and 5 point to events 2 and 4 on track 1. playEnd is exclusive, so events 2 and
    // 3 play, 2 + 2 ticks; on track 3 event 2 alone fills the same 4 ticks.
    EXPECT_EQ(piece.playPosition.Get(1), 2);
    EXPECT_EQ(piece.playEnd.Get(1), 4);
    EXPECT_EQ(piece.playPosition.Get(2), 0);  // total 0: not started
    EXPECT_EQ(piece.playEnd.Get(2), 0);
    EXPECT_EQ(piece.playPosition.Get(3), 2);
    EXPECT_EQ(piece.playEnd.Get(3), 3);
    // From the start: every track at its first event, the ends kept.
    ApplyPlayRange(piece, PlayRange{0, 0});
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(piece.playPosition.Get(k), 1);
    // Still the 4 set by the earlier range, not fullEnd, which is 5: starting from the beginning
    // doesn't undo a lowered end.
    EXPECT_EQ(piece.playEnd.Get(1), 4);
}

TEST(Suppress, SelectedTracksAreSilencedOrReinstatedAndThePreparationIsForgotten) {
    Piece piece = MakePiece(4);
    piece.preparedFlag = "yes";
    EXPECT_TRUE(Suppress(piece, "0101"));
    // Both strings hold one character per track, but 1 selects in the argument and sounds in the
    // mask. Selecting tracks 2 and 4 of four sounding ones leaves 1010.
    EXPECT_EQ(piece.suppressionMask, "1010");
    EXPECT_EQ(piece.preparedFlag, "");
    piece.preparedFlag = "yes";
    EXPECT_TRUE(Reinstate(piece, "0100"));
    EXPECT_EQ(piece.suppressionMask, "1110");
    EXPECT_EQ(piece.preparedFlag, "");
    // No track chosen: nothing at all changes.
    piece.preparedFlag = "yes";
    EXPECT_FALSE(Suppress(piece, "0000"));
    EXPECT_EQ(piece.suppressionMask, "1110");
    EXPECT_EQ(piece.preparedFlag, "yes");
    // A short mask is filled up with sounding tracks first.
    piece.suppressionMask = "0";
    EXPECT_TRUE(Suppress(piece, "0001"));
    // The mask 0 is first filled up to 0111, then track 4 is silenced.
    EXPECT_EQ(piece.suppressionMask, "0110");
}
