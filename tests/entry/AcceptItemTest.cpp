// Accept Item: the checks, the record in the track file, the timing, END,
// the full track, and the preparing of the next item.
#include "EntryFixture.h"

#include "model/Piece.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::EntryFixture;
using keyloom::test::ReadFile;

namespace {

// Gives the tests their suite name. GoogleTest builds a new fixture object for each test, so the
// piece, the model and the recorded messages start afresh.
class AcceptItem : public EntryFixture {};

// Enters the first item key by key and the others through Item, whose arguments are measure, note,
// octave, note value, adjustment and dynamics. The same four items are then checked in the model,
// in the file bytes and in the timing.
TEST_F(AcceptItem, TypingAFirstBarWritesTheRecordsAndTheTiming) {
    MakeTitle();
    ChooseTrack(1);
    ASSERT_EQ(model.text(EntryField::Measure), "1");
    // Measure -> Note -> Octave -> Note Value -> Adjustment -> Dynamics, typed.
    Press(EntryKey::Enter);
    Type("c");
    Press(EntryKey::Enter);
    Type("4");
    Press(EntryKey::Enter);
    Type("q");
    Press(EntryKey::Enter);
    // This second Enter leaves Adjustment untouched, so the stored "0" is the preset value, as is
    // the dynamics of 64.
    Press(EntryKey::Enter);
    ASSERT_EQ(model.focus(), EntryField::Dynamics);
    EXPECT_EQ(Press(EntryKey::F12), KeyResult::Handled);
    EXPECT_EQ(model.text(EntryField::Item), "2");
    // The next item starts from the last accepted values.
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.text(EntryField::Measure), "1");
    EXPECT_EQ(model.text(EntryField::Note), "C");
    EXPECT_EQ(model.text(EntryField::Octave), "4");
    EXPECT_EQ(model.text(EntryField::NoteValue), "q");
    EXPECT_EQ(model.text(EntryField::Dynamics), "64");
    EXPECT_EQ(model.text(EntryField::Adjustment), "0");

    ASSERT_EQ(Item("1", "Eb", "4", "e."), AcceptResult::Stored);
    // A rest may leave octave and dynamics empty; both are written as "0" in its record.
    ASSERT_EQ(Item("1", "R", "", "s", "0", ""), AcceptResult::Stored);
    ASSERT_EQ(Item("1", "G", "3", "h", "10", "100"), AcceptResult::Stored);
    EXPECT_EQ(model.text(EntryField::Note), "G");

    EXPECT_EQ(piece.itemCount[1], 4);
    // While items are being appended, the pointer stays one past the item count, on the END
    // record.
    EXPECT_EQ(model.nextItemPointer(1), 5);
    EXPECT_EQ(ui.trackCounts[1], "4");
    EXPECT_TRUE(piece.unsavedChanges);
    EXPECT_TRUE(piece.recalcMayBeNeeded);

    const std::string bytes = ReadFile(TrackPath(1));
    // Four items and the END marker. Each record is 27 characters: note 5, octave 1, note value
    // 10, adjustment 4, dynamics 3 and measure 4. With no separators, dynamics 100 and measure 1
    // run together as "1001" in the fourth record.
    ASSERT_EQ(bytes.size(), 5u * kItemRecordSize);
    EXPECT_EQ(bytes.substr(0, 27), "C    4q         0   64 1   ");
    EXPECT_EQ(bytes.substr(27, 27), "Eb   4e.        0   64 1   ");
    EXPECT_EQ(bytes.substr(54, 27), "R    0s         0   0  1   ");
    EXPECT_EQ(bytes.substr(81, 27), "G    3h         10  1001   ");
    EXPECT_EQ(bytes.substr(108, 27), "END                        ");

    const int pitch[] = {60, 63, 0, 55};
    // From a quarter of 9000 ticks: the dotted eighth is 4500 * 1.5 = 6750, the sixteenth 9000 / 4
    // = 2250, and the half 18000 plus 20 for its adjustment of 10.
    const int ticks[] = {9000, 6750, 2250, 18000 + 20};
    const int velocity[] = {64, 64, 0, 100};
    // Items are numbered from 1, the expected arrays from 0.
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(piece.pitchCode(1, p), pitch[p - 1]) << p;
        EXPECT_EQ(piece.duration(1, p), ticks[p - 1]) << p;
        EXPECT_EQ(piece.velocity(1, p), velocity[p - 1]) << p;
        EXPECT_EQ(piece.barNumber(1, p), 1) << p;
    }
}

// One set of entries with a single bad field. The measure is the last of the inputs here but the
// first argument of Item.
struct RefusalCase {
    const char* name;
    const char* note;
    const char* octave;
    const char* value;
    const char* adjustment;
    const char* dynamics;
    const char* bar;
    EntryField field;      // gets the focus
    const char* restored;  // the text it gets back
};

// A refusal has to leave everything but the form alone: the item count, the next item pointer and
// the END record stay as the first item left them. Several limits follow from the record widths,
// such as measure 10000, which needs five characters where the record has four.
TEST_F(AcceptItem, AFailingFieldGetsItsLastAcceptedValueAndTheFocus) {
    // Last accepted after the first item: Measure "2", D 5, "h", dynamics "80".
    const RefusalCase cases[] = {
        {"measure 10000", "C", "4", "q", "0", "64", "10000", EntryField::Measure, "2"},
        {"measure 0", "C", "4", "q", "0", "64", "0", EntryField::Measure, "2"},
        {"blank inside note", "E b", "4", "q", "0", "64", "3", EntryField::Note, "D"},
        {"Cb", "Cb", "4", "q", "0", "64", "3", EntryField::Note, "D"},
        {"five letters", "PEDAL", "4", "q", "0", "64", "3", EntryField::Note, "D"},
        {"octave 9", "C", "9", "q", "0", "64", "3", EntryField::Octave, "5"},
        {"note value q3.", "C", "4", "q3.", "0", "64", "3", EntryField::NoteValue, "h"},
        {"eleven letters", "C", "4", "zzzzzzzzzzz", "0", "64", "3", EntryField::NoteValue, "h"},
        {"tempo beat qq", "TEMPO", "", "qq", "0", "60", "3", EntryField::NoteValue, "h"},
        {"adjustment --5", "C", "4", "q", "--5", "64", "3", EntryField::Adjustment, "0"},
        {"adjustment 10000", "C", "4", "q", "10000", "64", "3", EntryField::Adjustment, "0"},
        {"dynamics 0 for a note", "C", "4", "q", "0", "0", "3", EntryField::Dynamics, "80"},
        {"dynamics 500 for a note", "C", "4", "q", "0", "500", "3", EntryField::Dynamics, "80"},
        {"dynamics x", "C", "4", "q", "0", "x", "3", EntryField::Dynamics, "80"},
        {"location 1000", "LOCAT", "", "", "0", "1000", "3", EntryField::Dynamics, "80"},
    };
    MakeTitle();
    int track = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Tracks are numbered up to 16, so this table of fifteen rows has room for one more before
        // the scheme breaks.
        ChooseTrack(++track);  // each case on a track of its own: fresh last accepted values
        // Every restored value in the table comes from this item, including the "0" for
        // Adjustment.
        ASSERT_EQ(Item("2", "D", "5", "h", "0", "80"), AcceptResult::Stored);
        EXPECT_EQ(Item(c.bar, c.note, c.octave, c.value, c.adjustment, c.dynamics), AcceptResult::Refused);
        EXPECT_EQ(model.focus(), c.field);
        EXPECT_EQ(model.text(c.field), c.restored);
        EXPECT_EQ(piece.itemCount[track], 1);
        EXPECT_EQ(model.nextItemPointer(track), 2);
        EXPECT_EQ(Record(track, 2).noteName, "END");
        // A bad field is refused silently; message boxes belong to cases such as a pedal word on
        // the wrong track.
        EXPECT_TRUE(ui.messages.empty());
    }
}

// The velocity is compared only when the item is stored; in refused rows it is a filler.
struct DynamicsCase {
    const char* note;
    const char* octave;
    const char* value;
    const char* dynamics;
    bool stored;
    int velocity;
};

// The allowed range depends on the kind of item: a note takes 127 but neither 0 nor 128, a rest
// takes 0 or 99 and ends up with velocity 0, and TEMPO and LOCAT take 500, though TEMPO refuses 0.
TEST_F(AcceptItem, DynamicsByItemKind) {
    const DynamicsCase cases[] = {
        {"C", "4", "q", "0", false, 0},    {"C", "4", "q", "127", true, 127}, {"C", "4", "q", "128", false, 0},
        {"R", "", "q", "0", true, 0},      {"R", "", "q", "99", true, 0},     {"TEMPO", "", "q", "500", true, 500},
        {"LOCAT", "", "", "500", true, 500}, {"TEMPO", "", "q", "0", false, 0},
    };
    MakeTitle();
    ChooseTrack(1);
    // Counts accepted rows, because a refused row uses up no item number: the second row becomes
    // item 1, and the eight rows leave five items.
    int stored = 0;
    for (const DynamicsCase& c : cases) {
        SCOPED_TRACE(std::string(c.note) + " " + c.dynamics);
        const AcceptResult r = Item("1", c.note, c.octave, c.value, "0", c.dynamics);
        EXPECT_EQ(r, c.stored ? AcceptResult::Stored : AcceptResult::Refused);
        if (!c.stored) {
            EXPECT_EQ(model.focus(), EntryField::Dynamics);
            continue;
        }
        ++stored;
        EXPECT_EQ(piece.velocity(1, stored), c.velocity);
        // A rest is written with dynamics "0" even when 99 was entered. The std::string makes this
        // a comparison of text rather than of pointers.
        EXPECT_EQ(Record(1, stored).dynamics, std::string(c.note) == "R" ? "0" : c.dynamics);
    }
    EXPECT_EQ(piece.itemCount[1], stored);
}

// Sustaining pedal words are accepted on track 16 and soft pedal words on track 15. Elsewhere a
// message box names the right track and the item is refused.
TEST_F(AcceptItem, PedalWordsBelongToTheirTracks) {
    MakeTitle();
    ChooseTrack(3);
    EXPECT_EQ(Item("1", "SUSON", "", "", "0", ""), AcceptResult::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Sustaining pedal must go on Track 16");
    EXPECT_EQ(ui.messages[0].title, "Sustaining Pedal");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    // Unlike an ordinary refusal, this one empties the Note field instead of bringing back the
    // last accepted value.
    EXPECT_EQ(model.text(EntryField::Note), "");
    EXPECT_EQ(model.focus(), EntryField::Note);
    EXPECT_EQ(Item("1", "SOFOF", "", "", "0", ""), AcceptResult::Refused);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Soft pedal must go on Track 15");
    EXPECT_EQ(ui.messages[1].title, "Soft Pedal");
    EXPECT_EQ(piece.itemCount[3], 0);

    ChooseTrack(16);
    // Octave, note value and dynamics are filled in on purpose: the record must drop them and keep
    // the word and the measure.
    EXPECT_EQ(Item("4", "SUSON", "7", "q", "0", "99"), AcceptResult::Stored);
    EXPECT_EQ(Record(16, 1), (ItemRecord{"SUSON", "0", "", "0", "0", "4"}));
    // Pedal words get codes from 128 up, beyond the MIDI notes 0 to 127, so they cannot be
    // mistaken for a pitch. They take no time, and the velocity is 127 although the record says
    // "0".
    EXPECT_EQ(piece.pitchCode(16, 1), 128);
    EXPECT_EQ(piece.velocity(16, 1), 127);
    EXPECT_EQ(piece.duration(16, 1), 0);
    // The next item is a rest.
    EXPECT_EQ(model.text(EntryField::Note), "R");
    EXPECT_EQ(model.text(EntryField::Octave), "0");
    EXPECT_EQ(model.text(EntryField::Dynamics), "0");
    EXPECT_EQ(model.focus(), EntryField::Note);

    ChooseTrack(15);
    EXPECT_EQ(Item("1", "SOFON", "", "", "0", ""), AcceptResult::Stored);
    EXPECT_EQ(piece.pitchCode(15, 1), 129);
}

// Puts END in the middle of a finished track, which cuts the track there and recalculates it. Four
// quarters are stored, END replaces the third, and two items remain.
TEST_F(AcceptItem, EndClosesTheTrackAndRecalculatesIt) {
    MakeTitle();
    ChooseTrack(2);
    for (const char* note : {"C", "D", "E", "F"}) ASSERT_EQ(Item("1", note, "4", "q"), AcceptResult::Stored);
    // Spoil the stored timing, so that the Recalc shows.
    piece.duration(2, 1) = 1;
    // END on item 3: the track now ends after item 2.
    model.SetFocus(EntryField::Item);
    model.SetText(EntryField::Item, "3");
    // Enter in the Item field loads that item's record, which is why Note then shows E.
    Press(EntryKey::Enter);
    ASSERT_EQ(model.text(EntryField::Note), "E");
    model.SetFocus(EntryField::Note);
    model.SetText(EntryField::Note, "end");
    // END needs no further fields, so Enter goes straight to Accept.
    Press(EntryKey::Enter);
    ASSERT_EQ(model.focus(), EntryField::Accept);
    EXPECT_EQ(model.Accept(), AcceptResult::Ended);
    EXPECT_EQ(piece.itemCount[2], 2);
    // The marker overwrites E in place and the file is not shortened, so F is still there as
    // record 4. Readers must therefore stop at the first END.
    EXPECT_EQ(Record(2, 3).noteName, "END");
    EXPECT_EQ(Record(2, 4).noteName, "F");  // older records after the marker are ignored
    // One character per track: only the second is "1", so the recalculation covered track 2 alone.
    EXPECT_EQ(piece.trackSelection, "0100000000000000");
    // The spoiled value 1 is back at 9000, which proves the recalculation ran; the slot now
    // holding END has no duration.
    EXPECT_EQ(piece.duration(2, 1), 9000);
    EXPECT_EQ(piece.duration(2, 3), 0);
    EXPECT_EQ(ui.trackCounts[2], "2");
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.currentTrack(), 2);
    EXPECT_FALSE(ui.busy);
    EXPECT_TRUE(model.fieldEnabled(EntryField::Octave));

    // Going on appends after item 2.
    model.SetFocus(EntryField::Item);
    Press(EntryKey::Enter);
    EXPECT_EQ(model.nextItemPointer(2), 3);
    ASSERT_EQ(Item("2", "G", "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(piece.itemCount[2], 3);
    // The new item took the place of the marker in record 3, and the marker moved on to record 4,
    // over the old F.
    EXPECT_EQ(Record(2, 4).noteName, "END");
}

// The capacity of 5 includes the END marker, so four items fit. The fifth must be turned away
// before anything is written, because storing it would leave no record for END.
TEST_F(AcceptItem, AFullTrackRefusesTheItemAndKeepsTheFileIntact) {
    MakeTitle(5);
    ChooseTrack(1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Item("1", "C", "4", "q"), AcceptResult::Stored) << i;
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Item("1", "D", "4", "q"), AcceptResult::TrackFull);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "MAXIMUM CAPACITY FOR TRACK 1 HAS BEEN REACHED. Use Miscellaneous,Set Parameters to try to "
              "increase capacity.");
    EXPECT_EQ(ui.messages[0].title, "Space Limitation");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Stop);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(piece.itemCount[1], 4);
    EXPECT_EQ(model.nextItemPointer(1), 5);
    // The flag must not stay set once the message has been shown.
    EXPECT_FALSE(piece.capacityReached);
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(Record(1, 5).noteName, "END");
    EXPECT_EQ(ReadFile(TrackPath(1)).size(), 5u * kItemRecordSize);
    // The refused D must leave no timing behind in the slot of the marker.
    EXPECT_EQ(piece.duration(1, 5), 0);
}

// TEMPO and LOCAT are items without a pitch that carry their number in the dynamics field.
// Entering TEMPO also changes two captions for as long as that item is being typed.
TEST_F(AcceptItem, TempoItemsTimeTheItemsAfterThem) {
    MakeTitle();
    ChooseTrack(1);
    Press(EntryKey::Enter);
    Type("tempo");
    Press(EntryKey::Enter);
    ASSERT_EQ(model.labelCaption(EntryLabel::NoteValue), "Beat Value");
    ASSERT_EQ(model.labelCaption(EntryLabel::Dynamics), "Beats per Minute");
    ASSERT_EQ(Item("1", "TEMPO", "", "h", "5", "60"), AcceptResult::Stored);
    // The adjustment of 5 is dropped and the empty octave becomes "0"; the beat value and the 60
    // beats per minute are kept.
    EXPECT_EQ(Record(1, 1), (ItemRecord{"TEMPO", "0", "h", "0", "60", "1"}));
    EXPECT_EQ(piece.pitchCode(1, 1), 130);
    EXPECT_EQ(piece.velocity(1, 1), 60);
    // After TEMPO: Measure gets the focus, the fields are not refilled, the captions are back.
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.labelCaption(EntryLabel::NoteValue), "Note Value");
    EXPECT_EQ(model.labelCaption(EntryLabel::Dynamics), "Dynamics");
    // Accept Item counts a quarter after a half-note beat at 60 as twice 9000 ticks.
    ASSERT_EQ(Item("1", "C", "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(piece.duration(1, 2), 18000);
    EXPECT_DOUBLE_EQ(timing.beatDivisor, 4);

    ASSERT_EQ(Item("2", "LOCAT", "3", "q", "7", "12"), AcceptResult::Stored);
    // LOCAT keeps even less than TEMPO: the note value goes too, leaving the number 12 and the
    // measure.
    EXPECT_EQ(Record(1, 3), (ItemRecord{"LOCAT", "0", "", "0", "12", "2"}));
    EXPECT_EQ(piece.pitchCode(1, 3), 131);
    EXPECT_EQ(model.focus(), EntryField::Measure);
}

// A "-" shortens an item by the length of the item before it, so the short note and the quarter
// together still fill 9000 ticks.
TEST_F(AcceptItem, DashAdjustmentTakesThePrecedingItems) {
    MakeTitle();
    ChooseTrack(1);
    ASSERT_EQ(Item("1", "C", "4", "z"), AcceptResult::Stored);
    ASSERT_EQ(Item("1", "C", "4", "q", "-"), AcceptResult::Stored);
    EXPECT_EQ(piece.duration(1, 1) + piece.duration(1, 2), 9000);
    // A dash run that leaves nothing is refused.
    EXPECT_EQ(Item("1", "C", "4", "z", "---"), AcceptResult::Refused);
    EXPECT_EQ(model.focus(), EntryField::Adjustment);
    EXPECT_EQ(model.text(EntryField::Adjustment), "0");
}

// Follows the colour of the Measure field through three states: Normal while appending, White
// while stepping through existing items, and Yellow while items of an insertion run remain. Accept
// is called with the shown values unchanged, so each call stores the item again and moves on.
TEST_F(AcceptItem, ScanningAndInsertionRunsColourTheMeasureField) {
    MakeTitle();
    ChooseTrack(1);
    for (const char* note : {"C", "D", "E", "F", "G", "A"})
        ASSERT_EQ(Item("1", note, "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(model.measureBackground(), MeasureBackground::Normal);

    // Correcting item 2 moves on to item 3, shown for scanning.
    model.SetFocus(EntryField::Item);
    model.SetText(EntryField::Item, "2");
    Press(EntryKey::Enter);
    ASSERT_EQ(Item("1", "Db", "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(Record(1, 2).noteName, "Db");
    EXPECT_EQ(piece.pitchCode(1, 2), 61);
    // The pointer moves on to the next stored item and shows E from its record, not the Db just
    // accepted; correcting an item leaves the count at 6.
    EXPECT_EQ(model.text(EntryField::Item), "3");
    EXPECT_EQ(model.text(EntryField::Note), "E");
    EXPECT_EQ(model.measureBackground(), MeasureBackground::White);
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(piece.itemCount[1], 6);

    // Three items to be typed from item 3 on (as Insert Items leaves them).
    model.StartInsertionRun(3, 3);
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);
    EXPECT_EQ(model.insertionCount(), 2);
    EXPECT_EQ(model.measureBackground(), MeasureBackground::Yellow);
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);
    EXPECT_EQ(model.insertionCount(), 1);
    EXPECT_EQ(model.measureBackground(), MeasureBackground::Yellow);
    // The run covers items 3, 4 and 5. This third Accept uses it up, so the colour returns to
    // White and item 6, the A, is shown.
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);
    EXPECT_EQ(model.measureBackground(), MeasureBackground::White);
    EXPECT_EQ(model.text(EntryField::Note), "A");
    EXPECT_EQ(model.text(EntryField::Item), "6");
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);  // the last item
    // Item 7 is one past the end: the count stays at 6 until the next Accept appends there and
    // moves END to record 8.
    EXPECT_EQ(model.text(EntryField::Item), "7");
    EXPECT_EQ(piece.itemCount[1], 6);
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);  // appended: the track grows
    EXPECT_EQ(model.text(EntryField::Item), "8");
    EXPECT_EQ(piece.itemCount[1], 7);
    EXPECT_EQ(Record(1, 8).noteName, "END");

    // Choosing a track ends an insertion run.
    model.StartInsertionRun(2, 1);
    // The track chosen is the one already current, so choosing it again is enough to end the run.
    ChooseTrack(1);
    EXPECT_EQ(model.insertionCount(), 0);
}

// Each field remembers its own last accepted value, so the next item can be filled from different
// items: note and octave from the A, the note value from the rest.
TEST_F(AcceptItem, LastAcceptedValuesRefillTheNextItem) {
    MakeTitle();
    ChooseTrack(1);
    ASSERT_EQ(Item("3", "A", "2", "h.", "0", "90"), AcceptResult::Stored);
    // A rest is stored, but the note before it stays the last accepted note.
    ASSERT_EQ(Item("3", "R", "", "q", "12", "90"), AcceptResult::Stored);
    EXPECT_EQ(model.text(EntryField::Note), "A");
    EXPECT_EQ(model.text(EntryField::Octave), "2");
    EXPECT_EQ(model.text(EntryField::NoteValue), "q");
    EXPECT_EQ(model.text(EntryField::Dynamics), "90");
    // Adjustment is not carried over: the rest was accepted with 12, yet the next item starts from
    // "0".
    EXPECT_EQ(model.text(EntryField::Adjustment), "0");
    EXPECT_EQ(model.text(EntryField::Measure), "3");
    EXPECT_EQ(model.lastAccepted().measure, "3");
}

}  // namespace
