// The performance copy: building, totals, the balance check and correction,
// and preparedFlag.
#include "playback/Performance.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ScriptedUi.h"

namespace keyloom {
namespace {

using test::ScriptedUi;

class PerformanceTest : public ::testing::Test {
protected:
    void SetUp() override { Make(16, 40); }

    void Make(int tracks, int items) {
        piece = Piece{};
        piece.settings.numberOfTracks = static_cast<int16_t>(tracks);
        piece.settings.itemsPerTrack = static_cast<int16_t>(items);
        ASSERT_TRUE(AllocateTimingTable(piece, ui));
        ui = ScriptedUi{};
    }

    // Appends an item to the timing table of track t.
    void Add(int t, int pitch, int dur, int vel = 0) {
        const int p = ++piece.itemCount[t];
        piece.pitchCode(t, p) = static_cast<int16_t>(pitch);
        piece.duration(t, p) = dur;
        piece.velocity(t, p) = static_cast<int16_t>(vel);
        piece.itemPointer[t] = static_cast<int16_t>(p + 1);
    }

    std::vector<int> Durations(int t) const {
        std::vector<int> out;
        for (int p = 1; p < piece.fullEnd.Get(t); ++p) out.push_back(piece.performanceDuration.Get(t, p));
        return out;
    }

    Piece piece;
    ScriptedUi ui;
};

TEST_F(PerformanceTest, CopyDropsMarkersAndEmptySlotsAndRecordsLocations) {
    Add(1, kPitchLocation, 0, 1);   // location 1 before the first event
    Add(1, 60, 9000, 64);
    Add(1, kPitchTempo, 0, 120);    // no place in the copy
    Add(1, kPitchSustain, 0, 127);  // a pedal event, not counted in the total
    Add(1, kPitchLocation, 0, 50);  // the last location the table holds
    Add(1, kPitchLocation, 0, 51);  // numbered above the table: ignored
    Add(1, kPitchLocation, 0, 999);
    Add(1, 0, 4500, 0);             // a rest with a duration is an event
    Add(1, 0, 0, 0);                // all zero: not an event
    Add(1, kPitchSustain, 0, 0);
    Add(2, 62, 13500, 80);          // track 2 in balance

    ASSERT_TRUE(PrepareForExport(piece, ui));
    EXPECT_EQ(ui.hintLines.front(), " Checking tracks for balance...");
    ASSERT_FALSE(ui.keyLines.empty());
    EXPECT_EQ(ui.keyLines.front(), "");
    EXPECT_FALSE(ui.busy);

    const int pitches[] = {60, kPitchSustain, 0, kPitchSustain};
    const int durations[] = {9000, 0, 4500, 0};
    const int velocities[] = {64, 127, 0, 0};
    ASSERT_EQ(piece.fullEnd[1], 5);
    EXPECT_EQ(piece.playEnd[1], 5);
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(piece.performancePitch(1, p), pitches[p - 1]) << p;
        EXPECT_EQ(piece.performanceDuration(1, p), durations[p - 1]) << p;
        EXPECT_EQ(piece.performanceVelocity(1, p), velocities[p - 1]) << p;
    }
    EXPECT_EQ(piece.performancePitch(1, 5), 0);
    EXPECT_EQ(piece.trackTotal[1], 13500);
    EXPECT_EQ(piece.locationTable(1, 1), 1);
    EXPECT_EQ(piece.locationTable(1, 50), 3);
    EXPECT_EQ(piece.locationTable(1, 2), 0);
    EXPECT_EQ(piece.locationTable.columns(), kLocationsPerTrack + 1);
    // A track without items: no events, fullEnd 0, total 0.
    EXPECT_EQ(piece.fullEnd[3], 0);
    EXPECT_EQ(piece.trackTotal[3], 0);
    EXPECT_EQ(ui.trackCounts[1], "13500");
    EXPECT_EQ(ui.trackCounts[3], "0");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PerformanceTest, EveryPreparationStartsFromZeroedTables) {
    Add(1, 60, 100, 64);
    Add(1, 62, 100, 64);
    Add(1, kPitchLocation, 0, 7);
    ASSERT_TRUE(PrepareForExport(piece, ui));
    ASSERT_EQ(piece.locationTable(1, 7), 3);
    // The track shrinks to one item; nothing of the earlier copy remains.
    piece.pitchCode(1, 2) = 0;
    piece.duration(1, 2) = 0;
    piece.velocity(1, 2) = 0;
    piece.pitchCode(1, 3) = 0;
    piece.velocity(1, 3) = 0;
    piece.itemCount[1] = 1;
    ASSERT_TRUE(PrepareForExport(piece, ui));
    EXPECT_EQ(piece.fullEnd[1], 2);
    EXPECT_EQ(piece.performancePitch(1, 2), 0);
    EXPECT_EQ(piece.performanceDuration(1, 2), 0);
    EXPECT_EQ(piece.locationTable(1, 7), 0);
    EXPECT_EQ(piece.trackTotal[1], 100);
}

TEST_F(PerformanceTest, SuppressionSilencesTracksForPlayingOnly) {
    Add(1, 60, 9000, 64);
    Add(2, 64, 8000, 70);  // differs by far more than the tolerance, but is suppressed
    Add(2, kPitchSustain, 0, 127);
    piece.suppressionMask = "1" + std::string(15, '1');
    piece.suppressionMask[1] = '0';

    ASSERT_TRUE(PrepareForPlaying(piece, ui)) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(piece.performancePitch(2, 1), 0);
    EXPECT_EQ(piece.performanceDuration(2, 1), 8000);
    EXPECT_EQ(piece.performanceVelocity(2, 1), 0);
    EXPECT_EQ(piece.performancePitch(2, 2), 0);  // the pedal event is silenced as well
    EXPECT_EQ(ui.trackCounts[1], "9000");
    EXPECT_EQ(ui.trackCounts[2], "0");
    EXPECT_EQ(piece.trackTotal[2], 8000);

    // Export ignores the mask: the same tracks are out of balance now.
    ScriptedUi ui2;
    EXPECT_FALSE(PrepareForExport(piece, ui2));
    EXPECT_EQ(piece.performancePitch(2, 1), 64);
    EXPECT_EQ(ui2.trackCounts[2], "8000");
}

TEST_F(PerformanceTest, ReferenceIsTheFirstCountedTrackWithATotal) {
    // Track 1 is empty, track 2 is suppressed: track 3 gives the reference.
    Add(2, 60, 500, 64);
    Add(3, 60, 1000, 64);
    Add(4, 60, 1005, 64);
    piece.suppressionMask = std::string(16, '1');
    piece.suppressionMask[1] = '0';
    BuildPerformanceCopy(piece, ui, PerformancePurpose::Playing);
    const BalanceReference playing = ShowTotalsAndReference(piece, ui, PerformancePurpose::Playing);
    EXPECT_EQ(playing.referenceTotal, 1000);
    EXPECT_TRUE(playing.mismatch);
    const BalanceReference exporting = ShowTotalsAndReference(piece, ui, PerformancePurpose::Export);
    EXPECT_EQ(exporting.referenceTotal, 500);
    EXPECT_TRUE(exporting.mismatch);
}

TEST_F(PerformanceTest, AllTracksSuppressedPlaySilentlyWithoutReference) {
    Add(1, 60, 1000, 64);
    Add(2, 60, 2000, 64);
    piece.suppressionMask = std::string(16, '0');
    ASSERT_TRUE(PrepareForPlaying(piece, ui));
    BalanceReference ref = ShowTotalsAndReference(piece, ui, PerformancePurpose::Playing);
    EXPECT_EQ(ref.referenceTotal, 0);
    EXPECT_FALSE(ref.mismatch);
    EXPECT_EQ(piece.performanceVelocity(1, 1), 0);
    EXPECT_EQ(piece.preparedFlag, "yes");
}

TEST(BalanceToleranceTest, Table) {
    struct Case {
        int delay;
        int32_t tempoAdjustment;
        int tolerance;
    };
    const Case cases[] = {
        {2090, 9000, 10}, {0, 30000, 30},  {5000, 25000, 30}, {0, 24999, 20}, {0, 60000, 50},
        {0, 1000000, 50}, {0, 0, 10},      {-5, 0, 10},       {0, -60000, 10}, {32767, 2147483647, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalanceTolerance(c.delay, c.tempoAdjustment), c.tolerance) << c.delay << " + " << c.tempoAdjustment;
}

TEST_F(PerformanceTest, OutOfBalanceStopsWithTheMessage) {
    Add(1, 60, 9000, 64);
    Add(2, 60, 9011, 64);  // 11 ticks over a tolerance of 10
    piece.preparedFlag.clear();
    EXPECT_FALSE(PrepareForPlaying(piece, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Tracks out of balance");
    EXPECT_EQ(ui.messages[0].title, "Keyloom");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.hint(), "");
    EXPECT_EQ(piece.preparedFlag, "");
    // The copy keeps what was built, uncorrected.
    EXPECT_EQ(piece.performanceDuration(2, 1), 9011);

    ScriptedUi ui2;
    EXPECT_FALSE(PrepareForExport(piece, ui2));
    ASSERT_EQ(ui2.messages.size(), 1u);
    EXPECT_EQ(ui2.hint(), "");
    EXPECT_FALSE(ui2.busy);
}

TEST_F(PerformanceTest, SuppressedTrackOutOfBalanceStillStopsPlaying) {
    Add(1, 60, 9000, 64);
    Add(2, 60, 9005, 64);  // sets the mismatch mark (within tolerance)
    Add(3, 60, 7000, 64);  // suppressed, far out
    piece.suppressionMask = std::string(16, '1');
    piece.suppressionMask[2] = '0';
    EXPECT_FALSE(PrepareForPlaying(piece, ui));
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"Tracks out of balance"});

    // With only the suppressed track differing there is no check at all.
    Make(16, 40);
    Add(1, 60, 9000, 64);
    Add(3, 60, 7000, 64);
    piece.suppressionMask = std::string(16, '1');
    piece.suppressionMask[2] = '0';
    EXPECT_TRUE(PrepareForPlaying(piece, ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(piece.performanceDuration(3, 1), 7000);
    EXPECT_EQ(piece.preparedFlag, "yes");
}

TEST_F(PerformanceTest, CorrectionSpreadsTicksByStride) {
    // Three extra ticks on a track of 12 items: stride 4, events 1, 5 and 9
    // each lose one tick.
    Add(1, 0, 1200, 0);
    for (int i = 0; i < 12; ++i) Add(2, 60, i == 11 ? 103 : 100, 64);
    ASSERT_TRUE(PrepareForExport(piece, ui));
    EXPECT_EQ(Durations(2), (std::vector<int>{99, 100, 100, 100, 99, 100, 100, 100, 99, 100, 100, 103}));
    EXPECT_EQ(piece.trackTotal[2], 1203);  // the total itself is not corrected
    EXPECT_EQ(Durations(1), (std::vector<int>{1200}));
}

TEST_F(PerformanceTest, CorrectionPassesOverZeroDurationsAndPedals) {
    Add(1, 0, 400, 0);
    Add(2, 60, 0, 64);               // a note of no length takes nothing
    Add(2, kPitchSustain, 5, 127);   // a pedal takes no time, so it takes no tick either
    Add(2, 62, 200, 64);
    Add(2, 64, 197, 64);
    ASSERT_TRUE(PrepareForExport(piece, ui));
    // diff +3, stride 4 / 3 = 1: events 3, then 4, then the end: restart at 2,
    // pass over 2, and 3 again.
    EXPECT_EQ(Durations(2), (std::vector<int>{0, 5, 202, 198}));
}

TEST_F(PerformanceTest, CorrectionWhoseRestartWouldRunOffTheEndStartsAgainAtOne) {
    Add(1, 0, 100, 0);
    // One note and three pedal events: every restart lands on a pedal event
    // until the restart position has passed the track; then event 1 again.
    Add(2, 60, 98, 64);
    Add(2, kPitchSustain, 0, 127);
    Add(2, kPitchSustain, 0, 0);
    Add(2, kPitchSustain, 0, 127);
    ASSERT_TRUE(PrepareForExport(piece, ui));
    EXPECT_EQ(Durations(2), (std::vector<int>{100, 0, 0, 0}));

    // Called directly with more than the track can give: it stops when no
    // event has a tick left instead of running forever.
    Make(16, 40);
    Add(1, 60, 2, 64);
    Add(1, kPitchSustain, 0, 127);
    ASSERT_TRUE(BuildPerformanceCopy(piece, ui, PerformancePurpose::Export));
    CorrectTrack(piece, 1, -5);
    EXPECT_EQ(Durations(1), (std::vector<int>{0, 0}));
}

TEST_F(PerformanceTest, PreparedFlagReusesTheCopyUntilItIsCleared) {
    Add(1, 60, 9000, 64);
    Add(1, kPitchLocation, 0, 2);
    Add(1, 62, 9000, 64);
    Add(2, 0, 18000, 0);
    ASSERT_TRUE(PrepareForPlaying(piece, ui));
    EXPECT_EQ(piece.preparedFlag, "yes");

    // An end location lowered playEnd; the next play resets it and reuses the copy.
    piece.playEnd[1] = 2;
    piece.duration(1, 1) = 1234;  // not seen while the flag stands
    ScriptedUi ui2;
    ASSERT_TRUE(PrepareForPlaying(piece, ui2));
    EXPECT_EQ(piece.playEnd[1], 3);
    EXPECT_EQ(piece.performanceDuration(1, 1), 9000);
    EXPECT_TRUE(ui2.hintLines.empty());          // nothing was built
    EXPECT_EQ(ui2.trackCounts[1], "18000");      // the totals are still shown

    // Export always builds and leaves the flag alone.
    ScriptedUi ui3;
    EXPECT_FALSE(PrepareForExport(piece, ui3));  // 1234 + 9000 is out of balance
    EXPECT_EQ(piece.preparedFlag, "yes");

    // After a correction the flag stays empty. Track 1 (18002) is the
    // reference now, so track 2 gains the two ticks.
    piece.preparedFlag.clear();
    piece.duration(1, 1) = 9002;
    ScriptedUi ui4;
    ASSERT_TRUE(PrepareForPlaying(piece, ui4));
    EXPECT_EQ(piece.preparedFlag, "");
    EXPECT_EQ(piece.performanceDuration(1, 1), 9002);
    EXPECT_EQ(piece.performanceDuration(2, 1), 18002);
}

}  // namespace
}  // namespace keyloom
