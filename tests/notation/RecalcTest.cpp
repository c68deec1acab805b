/*
 * Tests how note records turn into ticks, pitch codes, velocities and bar numbers. The Recalc
 * tests write track files through a Title, run Recalc over them, then compare the piece's timing
 * table and what ScriptedUi recorded with worked-out numbers. With Title's settings a q lasts 9000
 * ticks, and the other lengths scale from it. The ComputeItem tests need no track files: they pass
 * single records with a TimingState that carries tempo and leftover fractions from item to item.
 * CheckMode selects the rules, and Recalc and AcceptItem differ on tempo beats and pedal tracks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/Piece.h"
#include "model/TrackFile.h"
#include "notation/Recalc.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::ScriptedUi;
using keyloom::test::TempDir;

namespace {

// A note, rest or keyword record: name, octave, value, adjustment, dynamics, bar.
ItemRecord Rec(const char* name, const char* octave, const char* value, const char* adjustment = "0",
               const char* dynamics = "64", const char* bar = "1") {
    // The six fields are text, as in a track file, so a test can pass values that are not numbers,
    // such as dynamics "1x". The defaults suit an ordinary note; keyword and rest records override
    // them.
    return ItemRecord{name, octave, value, adjustment, dynamics, bar};
}
// Fixed at C in octave 4, pitch code 60, so that only length and adjustment vary between records.
ItemRecord Note(const char* value, const char* adjustment = "0") { return Rec("C", "4", value, adjustment); }

// An open title TEST in a temporary directory, tempo 60, Tempo Adjustment 9000.
struct Title {
    // Declared first and therefore destroyed last, so the directory outlives the piece whose files
    // lie in it.
    TempDir dir;
    Piece piece;
    ScriptedUi ui;
    TimingState state;

    // Small limits can be passed to reach the capacity stop, and 16 tracks where pedal words are
    // placed on tracks 15 and 16.
    explicit Title(int tracks = 3, int items = 50) {
        piece.settings.numberOfTracks = static_cast<int16_t>(tracks);
        piece.settings.itemsPerTrack = static_cast<int16_t>(items);
        piece.settings.tempo = "60";
        piece.settings.tempoAdjustment = 9000;
        piece.settings.adjustmentFactor = 2;
        piece.titleName = "TEST";
        piece.titleDirectory = dir.path();
        // Comes after the settings because the table is allocated from the piece, with its track
        // and item limits. EXPECT is used since gtest's ASSERT macros return from the function and
        // cannot stand in a constructor.
        EXPECT_TRUE(AllocateTimingTable(piece, ui));
        piece.trackSelection = AllTracks(tracks);
        // With this operation Recalc also runs its closing step, which resets hint, key line and
        // busy state. A test of another caller has to change it before Run.
        piece.currentOperation = "mnuFilRecalc";
        // Drops whatever the setup reported, so an entry found later was put there by Recalc.
        // EmptyFileAndTrackSelection relies on this to show that a skipped track gets no count.
        ui.trackCounts.clear();
    }

    // Writes the records of a track and its end marker.
    void WriteTrack(int track, const std::vector<ItemRecord>& records, bool endMarker = true) {
        // A track never passed to WriteTrack keeps no file, which TicksAtTempo60 uses for track 3.
        // A failed ASSERT here leaves only this method, not the calling test.
        auto file = TrackFile::Open(TrackFilePath(piece, track));
        ASSERT_TRUE(file);
        // Records are numbered from 1. After the loop n is the slot behind the last record, where
        // the end marker belongs; for an empty list that is record 1.
        int n = 1;
        for (const auto& r : records) {
            ASSERT_TRUE(file->Write(n++, r));
        }
        if (endMarker) {
            ASSERT_TRUE(file->Write(n, EndMarkerRecord()));
        }
    }

    // Reads just the items counted by the last computation, positions 1 to itemCount, so comparing
    // the vector checks the count as well. A track with count 0 gives an empty vector.
    std::vector<int> Durations(int track) const {
        std::vector<int> out;
        for (int p = 1; p <= piece.itemCount.Get(track); ++p) out.push_back(piece.duration.Get(track, p));
        return out;
    }

    bool Run() { return Recalc(piece, state, ui); }
};

// Expects exactly one message, so the ui must not have shown another before. The size check is an
// ASSERT to keep messages[0] from being read when the list is empty. The last three lines check
// that a refused record still leaves the screen ready for the next menu choice.
void ExpectDataError(const ScriptedUi& ui, const std::string& text) {
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, text);
    EXPECT_EQ(ui.messages[0].title, "Data Error");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(ui.hint(), "");
    EXPECT_EQ(ui.key(), "Select a menu item");
    EXPECT_FALSE(ui.busy);
}

}  // namespace

TEST(Recalc, TicksAtTempo60) {
    Title title;
    title.WriteTrack(1, {Note("q"), Note("h."), Note("q3"), Rec("R", "0", "q", "0", "0", "2")});
    title.WriteTrack(2, {Note("z"), Note("z"), Note("z"), Note("z")});
    // The flag and the busy state are set beforehand, so the checks below show that Recalc cleared
    // them and not that they were empty from the start.
    title.piece.preparedFlag = "yes";
    title.ui.busy = true;

    ASSERT_TRUE(title.Run());
    // A dotted h is 18000 + 9000 = 27000, and q3 is a third of a q, 3000. The rest takes time like
    // a note but gets pitch code and velocity 0.
    EXPECT_EQ(title.Durations(1), (std::vector<int>{9000, 27000, 3000, 9000}));
    // A z is 9000 / 16 = 562.5 ticks. The half is carried to the next item instead of being lost,
    // so the values alternate and four of them make exactly 2250.
    EXPECT_EQ(title.Durations(2), (std::vector<int>{562, 563, 562, 563}));
    EXPECT_EQ(title.piece.itemCount[3], 0);
    EXPECT_EQ(title.piece.pitchCode(1, 1), 60);
    EXPECT_EQ(title.piece.velocity(1, 1), 64);
    EXPECT_EQ(title.piece.pitchCode(1, 4), 0);
    EXPECT_EQ(title.piece.velocity(1, 4), 0);
    EXPECT_EQ(title.piece.barNumber(1, 4), 2);
    // The pointer stands one past the last stored item: four items, next position 5.
    EXPECT_EQ(title.piece.itemPointer[1], 5);
    EXPECT_EQ(title.ui.trackCounts[1], "4");
    EXPECT_EQ(title.ui.trackCounts[2], "4");
    EXPECT_EQ(title.ui.trackCounts[3], "0");
    EXPECT_TRUE(title.ui.messages.empty());
    EXPECT_EQ(title.piece.preparedFlag, "");
    EXPECT_TRUE(title.piece.unsavedChanges);
    // The closing step of the File menu's Recalc.
    EXPECT_EQ(title.ui.hint(), "");
    EXPECT_EQ(title.ui.key(), "Select a menu item");
    EXPECT_FALSE(title.ui.busy);
    EXPECT_FALSE(title.piece.recalcMayBeNeeded);
    // A missing track file is a track without items, and Recalc does not create it.
    EXPECT_FALSE(std::filesystem::exists(TrackFilePath(title.piece, 3)));
}

TEST(Recalc, Adjustments) {
    Title title;
    title.WriteTrack(1, {Note("q", "10"), Note("q")});
    title.WriteTrack(2, {Note("z", "0"), Note("q", "-")});
    title.WriteTrack(3, {Note("q"), Note("e"), Note("h", "--")});
    ASSERT_TRUE(title.Run());
    // The adjustment is multiplied by the adjustmentFactor of 2, so "10" adds 20 ticks to 9000.
    EXPECT_EQ(title.Durations(1), (std::vector<int>{9020, 9000}));
    const auto two = title.Durations(2);
    // One dash takes the ticks of the one item before it off this item: 9000 - 562 = 8438.
    // Together the two items fill exactly one q, which the sum below checks.
    EXPECT_EQ(two, (std::vector<int>{562, 8438}));
    EXPECT_EQ(two[0] + two[1], 9000);
    // Two dashes reach back over two items: 9000 + 4500 = 13500 comes off the h of 18000, leaving
    // 4500.
    EXPECT_EQ(title.Durations(3), (std::vector<int>{9000, 4500, 18000 - 13500}));
}

TEST(Recalc, DataErrors) {
    // The counted field is the number of items stored before the bad one. Recalc stops at the
    // first error but keeps the count of what it had already computed on that track.
    struct Case {
        std::vector<ItemRecord> records;
        const char* text;
        int counted;
    };
    // Two of these in numbers: a q with one dash after a q is 9000 - 9000 = 0, and zero ticks are
    // refused for a note. A z with "-999" is 562.5 - 2 * 999, far below zero.
    const Case cases[] = {
        // A dash run leaving nothing of the item.
        {{Note("q"), Note("q", "-")}, "Error in data on Track 1, Item 2", 1},
        {{Note("q"), Note("q"), Rec("Cb", "4", "q")}, "Error in data on Track 1, Item 3", 2},
        // A dash run reaching before the first item.
        {{Note("q", "-")}, "Error in data on Track 1, Item 1", 0},
        // A large negative adjustment on a short note.
        {{Note("q"), Note("z", "-999")}, "Error in data on Track 1, Item 2", 1},
        {{Note("q3.")}, "Error in data on Track 1, Item 1", 0},
        {{Rec("TEMPO", "0", "qq", "0", "60")}, "Error in data on Track 1, Item 1", 0},
        {{Rec("TEMPO", "0", "q", "0", "0")}, "Error in data on Track 1, Item 1", 0},
        {{Note("q"), Rec("C", "4", "q", "0", "1x")}, "Error in data on Track 1, Item 2", 1},
        {{Rec("C", "4", "q", "0", "")}, "Error in data on Track 1, Item 1", 0},
        // Octave 9 would make B a location marker (code 131).
        {{Rec("B", "9", "q")}, "Error in data on Track 1, Item 1", 0},
        {{Rec("PEDAL", "0", "q")}, "Error in data on Track 1, Item 1", 0},
    };
    for (const auto& c : cases) {
        // Each case needs its own Title, because messages pile up in the ui and ExpectDataError
        // accepts only one.
        Title title;
        title.WriteTrack(1, c.records);
        title.WriteTrack(2, {Note("q")});
        // Track 2 holds an older computation that a failed Recalc leaves alone.
        title.piece.duration(2, 1) = 777;
        title.piece.itemCount[2] = 1;
        EXPECT_FALSE(title.Run()) << c.text;
        ExpectDataError(title.ui, c.text);
        EXPECT_EQ(title.piece.itemCount[1], c.counted) << c.text;
        // A failed run leaves the table partly recomputed, so the warning flag has to be on
        // afterwards.
        EXPECT_TRUE(title.piece.recalcMayBeNeeded);
        EXPECT_EQ(title.piece.duration(2, 1), 777);
    }
}

// Each number is preceded by one blank and is not padded, whatever its number of digits. The
// DataErrors cases compare against this same wording.
TEST(Recalc, DataErrorTextHasLeadingBlanks) { EXPECT_EQ(DataErrorText(3, 12), "Error in data on Track 3, Item 12"); }

// Reading past the last record yields a blank record, which is refused as data like any other bad
// item. The error therefore names item 3, one behind the two good items, and those two remain
// counted.
TEST(Recalc, TrackWithoutEndMarkerStopsAtTheBlankRecord) {
    Title title;
    title.WriteTrack(1, {Note("q"), Note("h")}, false);
    EXPECT_FALSE(title.Run());
    ExpectDataError(title.ui, "Error in data on Track 1, Item 3");
    EXPECT_EQ(title.piece.itemCount[1], 2);
}

TEST(Recalc, EmptyFileAndTrackSelection) {
    Title title;
    title.WriteTrack(1, {Note("q")});
    title.WriteTrack(2, {Note("h")});
    // A file of length zero counts as a track without items, as a missing file does. It is not the
    // error that a track with records but no end marker gives.
    test::WriteFile(TrackFilePath(title.piece, 3), "");
    // One character for each track, the first for track 1: here tracks 2 and 3 are recomputed and
    // track 1 is passed over.
    title.piece.trackSelection = "011";
    title.piece.duration(1, 1) = 555;
    title.piece.itemCount[1] = 1;
    ASSERT_TRUE(title.Run());
    EXPECT_EQ(title.piece.duration(1, 1), 555);  // not selected: kept
    EXPECT_EQ(title.Durations(2), (std::vector<int>{18000}));
    EXPECT_EQ(title.piece.itemCount[3], 0);
    // A skipped track is not reported to the ui either, while currentTrack ends on the last
    // selected track.
    EXPECT_EQ(title.ui.trackCounts.count(1), 0u);
    EXPECT_EQ(title.piece.currentTrack, 3);
}

TEST(Recalc, TempoItems) {
    Title title;
    title.WriteTrack(1, {Rec("TEMPO", "0", "h", "0", "60"), Note("q")});
    title.WriteTrack(2, {Rec("TEMPO", "0", "q.", "0", "60"), Note("q"), Rec("TEMPO", "0", "e", "0", "120"), Note("h")});
    ASSERT_TRUE(title.Run());
    // A TEMPO item takes no time itself. It is stored under code 130, with its speed in the
    // velocity slot.
    EXPECT_EQ(title.Durations(1), (std::vector<int>{0, 9000}));
    EXPECT_EQ(title.piece.pitchCode(1, 1), 130);
    EXPECT_EQ(title.piece.velocity(1, 1), 60);
    // The speed counts quarter notes per minute whatever the beat.
    EXPECT_EQ(title.Durations(2), (std::vector<int>{0, 9000, 0, 9000}));
    // The state keeps the beat of the last tempo item, an e, and so 8.
    EXPECT_DOUBLE_EQ(title.state.tempoBeatDenominator, 8);
}

TEST(Recalc, KeywordItems) {
    Title title(16, 50);
    // Fifteen zeros and a 1 select track 16 alone.
    title.piece.trackSelection = std::string(15, '0') + "1";
    // Recalc takes pedal words on any track; here they are on track 16.
    title.WriteTrack(16, {Rec("SUSON", "0", "", "0", "0"), Note("q"), Rec("SUSOF", "0", "", "5", "0"),
                          Rec("LOCAT", "0", "", "0", "7"), Rec("R", "0", "h", "0", "")});
    ASSERT_TRUE(title.Run());
    // The pedal word with adjustment "5" gets 5 * 2 = 10 ticks; the other keywords have adjustment
    // 0 and take no time.
    EXPECT_EQ(title.Durations(16), (std::vector<int>{0, 9000, 10, 0, 18000}));
    // SUSON and SUSOF share code 128 and are told apart by velocity, 127 for on and 0 for off.
    // LOCAT is 131 and carries its number, 7, as velocity.
    const int codes[] = {128, 60, 128, 131, 0};
    const int velocities[] = {127, 64, 0, 7, 0};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(title.piece.pitchCode(16, p), codes[p - 1]) << p;
        EXPECT_EQ(title.piece.velocity(16, p), velocities[p - 1]) << p;
    }
    // The five durations add up to 27010, but the expected total is 27000, which is the note and
    // the rest alone.
    EXPECT_EQ(TrackTotal(title.piece, 16), 27000);
    ComputeTrackTotals(title.piece);
    EXPECT_EQ(title.piece.trackTotal[16], 27000);
    EXPECT_EQ(title.piece.trackTotal[1], 0);
}

TEST(Recalc, DamagedTempoCountsAs60) {
    // Zero, text, an empty string and a negative number all fall back to tempo 60, so a q stays
    // 9000 and Recalc still succeeds without an error.
    for (const char* tempo : {"0", "abc", "", "-5"}) {
        Title title;
        title.piece.settings.tempo = tempo;
        title.WriteTrack(1, {Note("q")});
        ASSERT_TRUE(title.Run()) << tempo;
        EXPECT_EQ(title.Durations(1), (std::vector<int>{9000})) << tempo;
    }
    Title fast;
    fast.piece.settings.tempo = "120";
    fast.WriteTrack(1, {Note("q")});
    ASSERT_TRUE(fast.Run());
    // Twice the tempo halves the ticks, which shows that a valid setting is really used and not
    // replaced by the fallback.
    EXPECT_EQ(fast.Durations(1), (std::vector<int>{4500}));
}

TEST(Recalc, CapacityStop) {
    // Room for three items on each of two tracks, against four notes written to track 1.
    Title title(2, 3);
    title.WriteTrack(1, {Note("q"), Note("q"), Note("q"), Note("q")});
    title.WriteTrack(2, {Note("q")});
    title.ui.busy = true;
    EXPECT_FALSE(title.Run());
    ASSERT_EQ(title.ui.messages.size(), 1u);
    EXPECT_EQ(title.ui.messages[0].text, CapacityMessage(1));
    EXPECT_EQ(title.ui.messages[0].title, "Space Limitation");
    // Computing stops with two items counted, one below the limit of 3. The capacityReached flag
    // is already off again when Recalc returns, so it does not carry over to the next operation.
    EXPECT_EQ(title.piece.itemCount[1], 2);
    EXPECT_FALSE(title.piece.capacityReached);
    EXPECT_FALSE(title.ui.busy);
    EXPECT_EQ(title.piece.itemCount[2], 0);  // later tracks are not recomputed
    // Stopped before the closing step.
    EXPECT_TRUE(title.ui.keyLines.empty());
    EXPECT_TRUE(title.piece.recalcMayBeNeeded);
}

TEST(Recalc, ClosingStepOnlyForTheFileMenu) {
    Title title;
    title.WriteTrack(1, {Note("q")});
    // A Recalc started from another operation must leave hint, key line, busy state and the
    // warning flag to its caller. The second half repeats the run as the File menu's and expects
    // each of them to be reset.
    title.piece.currentOperation = "btnAccept";
    title.piece.recalcMayBeNeeded = true;
    title.ui.busy = true;
    ASSERT_TRUE(title.Run());
    EXPECT_TRUE(title.ui.hintLines.empty());
    EXPECT_TRUE(title.ui.keyLines.empty());
    EXPECT_TRUE(title.ui.busy);
    EXPECT_TRUE(title.piece.recalcMayBeNeeded);

    title.piece.currentOperation = "mnuFilRecalc";
    ASSERT_TRUE(title.Run());
    EXPECT_EQ(title.ui.hintLines, (std::vector<std::string>{""}));
    EXPECT_EQ(title.ui.key(), "Select a menu item");
    EXPECT_FALSE(title.ui.busy);
    EXPECT_FALSE(title.piece.recalcMayBeNeeded);
}

// Pins a difference between the two modes for the same record, TEMPO with beat h at 60. AcceptItem
// ends with a beatDivisor of 4 and Recalc with 2, and the ticks of a following q scale with it:
// 18000 against 9000. Merging the two paths would change stored durations.
TEST(ComputeItem, AcceptItemTempoRuleDiffersFromRecalc) {
    Title title;
    TimingState accept;
    StartTempoTiming(accept, title.piece);
    const ItemRecord tempo = Rec("TEMPO", "0", "h", "0", "60");
    ASSERT_TRUE(ComputeItem(tempo, 1, accept, title.piece, CheckMode::AcceptItem));
    EXPECT_DOUBLE_EQ(accept.beatDivisor, 4);
    auto quarter = ComputeItem(Note("q"), 1, accept, title.piece, CheckMode::AcceptItem);
    ASSERT_TRUE(quarter);
    EXPECT_DOUBLE_EQ(quarter->ticks, 18000);

    TimingState recalc;
    // A fresh state is needed, because the first half has already changed the beat in the other
    // one.
    StartTempoTiming(recalc, title.piece);
    ASSERT_TRUE(ComputeItem(tempo, 1, recalc, title.piece, CheckMode::Recalc));
    EXPECT_DOUBLE_EQ(recalc.beatDivisor, 2);
    quarter = ComputeItem(Note("q"), 1, recalc, title.piece, CheckMode::Recalc);
    ASSERT_TRUE(quarter);
    EXPECT_DOUBLE_EQ(quarter->ticks, 9000);
}

TEST(ComputeItem, AcceptItemChecks) {
    Title title(16, 50);
    // The track is part of the case since pedal words depend on it: SOFON is accepted on track 15.
    // An empty failure means the record must be accepted.
    struct Case {
        ItemRecord record;
        int track;
        std::optional<ItemField> failure;
    };
    // The limits differ by kind of record. Dynamics of a note run from 1 to 127, while a TEMPO
    // speed of 500 passes and 1000 does not; LOCAT also takes 500 but refuses 0.
    const Case cases[] = {
        {Rec("eb", "4", "q"), 1, {}},
        {Rec("C", "4", "q", "0", "64", "10000"), 1, ItemField::Bar},
        {Rec("C", "4", "q", "0", "64", "x"), 1, ItemField::Bar},
        {Rec("Cb", "4", "q"), 1, ItemField::NoteName},
        {Rec("PEDAL", "0", ""), 1, ItemField::NoteName},
        {Rec("END", "0", ""), 1, ItemField::NoteName},
        {Rec("C", "9", "q"), 1, ItemField::Octave},
        {Rec("C", "", "q"), 1, ItemField::Octave},
        {Rec("C", "4", "q...."), 1, ItemField::NoteValue},
        {Rec("C", "4", "zzzzzzzzzzz"), 1, ItemField::NoteValue},
        {Rec("C", "4", "q99999"), 1, ItemField::NoteValue},
        {Rec("C", "4", "q", "-5-"), 1, ItemField::Adjustment},
        {Rec("C", "4", "q", "10000"), 1, ItemField::Adjustment},
        {Rec("C", "4", "q", "0", "0"), 1, ItemField::Dynamics},
        {Rec("C", "4", "q", "0", "128"), 1, ItemField::Dynamics},
        {Rec("C", "4", "q", "0", "abc"), 1, ItemField::Dynamics},
        // Keywords get their forced fields before the checks.
        {Rec("R", "x", "h", "0", "abc"), 1, {}},
        {Rec("SOFON", "x", "qq", "x", "x"), 15, {}},
        {Rec("TEMPO", "0", "q..", "0", "60"), 1, ItemField::NoteValue},
        {Rec("TEMPO", "0", "q", "-", "500"), 1, {}},
        {Rec("TEMPO", "0", "q", "0", "1000"), 1, ItemField::Dynamics},
        {Rec("LOCAT", "0", "junk", "-", "500"), 1, {}},
        {Rec("LOCAT", "0", "", "0", "0"), 1, ItemField::Dynamics},
    };
    for (const auto& c : cases) {
        TimingState state;
        StartTempoTiming(state, title.piece);
        // A value other than zero, so that a state reset by a refused item could be told from one
        // left alone.
        state.fractionCarry = 0.25;
        const auto result = ComputeItem(c.record, c.track, state, title.piece, CheckMode::AcceptItem);
        if (c.failure) {
            ASSERT_FALSE(result) << c.record.noteName << " " << c.record.noteValue;
            EXPECT_EQ(result.error().field, *c.failure) << c.record.noteName << " " << c.record.noteValue;
            EXPECT_EQ(result.error().pedalRefusal, nullptr);
            // A refused item leaves the timing state as it was.
            EXPECT_EQ(state.fractionCarry, 0.25);
        } else {
            EXPECT_TRUE(result) << c.record.noteName << " " << c.record.noteValue;
        }
    }

    TimingState state;
    auto sofon = ComputeItem(Rec("SOFON", "0", "", "0", "0"), 15, state, title.piece, CheckMode::AcceptItem);
    ASSERT_TRUE(sofon);
    EXPECT_EQ(sofon->pitchCode, 129);
    EXPECT_EQ(sofon->velocity, 127);
    EXPECT_EQ(sofon->ticks, 0);

    auto eb = ComputeItem(Rec("eb", "4", "q", "0", "80", "7"), 1, state, title.piece, CheckMode::AcceptItem);
    ASSERT_TRUE(eb);
    // E in octave 4 is 64 and the flat lowers it to 63. The lower-case name is accepted as it
    // stands.
    EXPECT_EQ(eb->pitchCode, 63);
    EXPECT_EQ(eb->velocity, 80);
    EXPECT_EQ(eb->barNumber, 7);
}

TEST(ComputeItem, PedalWordsOffTheirTracksOnAcceptItem) {
    Title title(16, 50);
    TimingState state;
    auto sus = ComputeItem(Rec("SUSON", "0", ""), 1, state, title.piece, CheckMode::AcceptItem);
    ASSERT_FALSE(sus);
    EXPECT_EQ(sus.error().field, ItemField::NoteName);
    // Compares addresses: the error points to the shared refusal object, not to a copy. For
    // refusals that are not about pedals the pointer is null, so it has to be checked before it is
    // dereferenced.
    ASSERT_EQ(sus.error().pedalRefusal, &kSustainPedalRefusal);
    ShowPedalRefusal(title.ui, *sus.error().pedalRefusal);
    ASSERT_EQ(title.ui.messages.size(), 1u);
    EXPECT_EQ(title.ui.messages[0].text, "Sustaining pedal must go on Track 16");
    EXPECT_EQ(title.ui.messages[0].title, "Sustaining Pedal");

    // The soft pedal words are refused on track 16, the sustaining pedal's track, so the two
    // pedals cannot be swapped.
    auto sof = ComputeItem(Rec("SOFOF", "0", ""), 16, state, title.piece, CheckMode::AcceptItem);
    ASSERT_FALSE(sof);
    EXPECT_EQ(sof.error().pedalRefusal, &kSoftPedalRefusal);
    // Recalc takes them on any track.
    EXPECT_TRUE(ComputeItem(Rec("SOFOF", "0", "", "0", "0"), 16, state, title.piece, CheckMode::Recalc));
}

TEST(ComputeItem, DashRunReadsTheCurrentPosition) {
    Title title;
    // StoreTiming is not told a track, so the current one must be set first. The two calls then
    // fill positions 1 and 2 with 2000 and 3000 ticks.
    title.piece.currentTrack = 1;
    StoreTiming(title.piece, title.ui, {2000, 60, 64, 1});
    StoreTiming(title.piece, title.ui, {3000, 60, 64, 1});
    TimingState state;
    StartTempoTiming(state, title.piece);
    auto item = ComputeItem(Note("q", "--"), 1, state, title.piece, CheckMode::AcceptItem);
    ASSERT_TRUE(item);
    // The dashes look back from the position after the stored items: 2000 + 3000 = 5000 comes off
    // the q of 9000. The amount taken off stays in adjustmentValue.
    EXPECT_EQ(item->ticks, 4000);
    EXPECT_EQ(state.adjustmentValue, 5000);
}

TEST(RecalcNeeded, Warning) {
    Piece piece;
    ScriptedUi ui;
    EXPECT_FALSE(WarnIfRecalcNeeded(piece, ui));
    EXPECT_TRUE(ui.messages.empty());
    piece.recalcMayBeNeeded = true;
    // The return value tells the caller whether the box was shown; with the flag off, the call
    // returns false and shows nothing.
    EXPECT_TRUE(WarnIfRecalcNeeded(piece, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "A Recalc may have to be run at this time");
    EXPECT_EQ(ui.messages[0].title, "Select File and Recalc");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
}
