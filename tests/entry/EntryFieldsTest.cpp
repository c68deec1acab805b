// The entry screen's modes, menus, focus moves, field checks, typing and keys.
#include "EntryFixture.h"

#include "shell/Text.h"

using namespace keyloom;
using keyloom::test::EntryFixture;

namespace {

// Drives an EntryModel from outside, as a window would: text goes into a field, a key or a click
// follows, and the tests compare the focus, the field texts, the piece data and what the scripted
// user interface received. The usual path is MakeTitle, which leaves the focus on Tempo, then
// ChooseTrack, which passes Track and Item # and stops on Measure, then Item, which fills six
// fields and accepts. The order counts, because Press sends its key to whichever field has the
// focus at that moment. The model shares the piece, the track files, the timing and the user
// interface with the fixture, which gtest builds anew for each test, so an effect of the model can
// be read back from those objects.
class EntryFields : public EntryFixture {};

// Runs first without a title and then with one, so MakeTitle has to stay in the middle: Edit and
// Play are refused before it and proceed after it, while File and Misc proceed without a title and
// without a message.
TEST_F(EntryFields, MenuHeadingsNeedAnOpenTitleForEditAndPlay) {
    for (MenuHeading heading : {MenuHeading::Edit, MenuHeading::Play}) {
        // Cleared on each pass so that the count of one below belongs to this heading alone; a
        // leftover from Edit would make it two for Play.
        ui.messages.clear();
        const MenuHeadingResult r = model.MenuHeadingChosen(heading);
        EXPECT_FALSE(r.proceed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "No file has yet been opened");
        EXPECT_EQ(ui.messages[0].title, "   ");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
    }
    ui.messages.clear();
    EXPECT_TRUE(model.MenuHeadingChosen(MenuHeading::File).proceed);
    EXPECT_TRUE(model.MenuHeadingChosen(MenuHeading::Misc).clearTimeElapsed);
    EXPECT_TRUE(ui.messages.empty());

    MakeTitle();
    model.ExitToMenu();
    EXPECT_TRUE(model.exiting());
    EXPECT_TRUE(model.MenuHeadingChosen(MenuHeading::Play).proceed);
    EXPECT_EQ(model.tableHeading(), "Durations");
    // Choosing a heading that proceeds also ends the exiting state that ExitToMenu set.
    EXPECT_FALSE(model.exiting());
    const MenuHeadingResult edit = model.MenuHeadingChosen(MenuHeading::Edit);
    EXPECT_TRUE(edit.proceed);
    EXPECT_TRUE(edit.clearTimeElapsed);
    EXPECT_EQ(model.tableHeading(), "Items Entered");
    // The counts are indexed by track number, so 16 is the last track of the default title; an
    // empty track shows "0", not a blank.
    EXPECT_EQ(ui.trackCounts[16], "0");
}

// Goes from input mode to menu mode by Esc and back by EnterInputMode. The two modes are opposites
// here: input mode shows the fields and hides four headings, menu mode shows File again and
// empties the fields.
TEST_F(EntryFields, InputModeAndMenuMode) {
    MakeTitle();
    EXPECT_EQ(model.mode(), EntryMode::Input);
    EXPECT_EQ(piece.currentOperation, "mnuEdtNotes");
    for (MenuHeading h : {MenuHeading::File, MenuHeading::Edit, MenuHeading::Play, MenuHeading::Misc})
        EXPECT_FALSE(model.menuVisible(h));
    EXPECT_TRUE(model.menuVisible(MenuHeading::Help));
    EXPECT_TRUE(model.fieldsVisible());
    EXPECT_TRUE(model.buttonsEnabled());
    EXPECT_EQ(model.text(EntryField::Tempo), "60");
    EXPECT_EQ(model.text(EntryField::Track), "1");
    EXPECT_EQ(model.focus(), EntryField::Tempo);
    EXPECT_EQ(ui.key(),
              "Accept=F12 or Alt + i; Exit=Esc or Alt + x ;Next input=Enter or Tab;Previous input=up arrow or "
              "Shift+Tab");
    EXPECT_EQ(ui.hint(), "Enter number of quarter notes per time period (approximate)");

    // Gives Track, Item # and Measure a text first, so that the check for empty fields after Esc
    // has something to prove.
    ChooseTrack(1);
    EXPECT_EQ(Press(EntryKey::Esc), KeyResult::Handled);
    EXPECT_EQ(model.mode(), EntryMode::Menu);
    EXPECT_TRUE(model.exiting());
    EXPECT_TRUE(model.menuVisible(MenuHeading::File));
    EXPECT_FALSE(model.fieldsVisible());
    EXPECT_FALSE(model.buttonsEnabled());
    // Relies on the EntryField values running from 0 to kEntryFieldCount - 1 without gaps, with
    // None outside that range.
    for (int f = 0; f < kEntryFieldCount; ++f) EXPECT_EQ(model.text(static_cast<EntryField>(f)), "");
    EXPECT_EQ(ui.key(), "Select a Menu Item");
    EXPECT_EQ(ui.hint(), "");
    // Fields left while exiting are not checked, and nothing is accepted.
    model.LeaveField(EntryField::Measure);
    EXPECT_EQ(model.focus(), EntryField::None);
    EXPECT_EQ(model.Accept(), AcceptResult::Skipped);

    // Input mode again: every pointer after the last item, the title's tempo.
    model.MenuHeadingChosen(MenuHeading::Edit);
    // A stale pointer is planted on an empty track. Entering input mode has to replace it with the
    // number of items plus one, here 0 + 1 = 1.
    piece.itemPointer[1] = 7;
    model.EnterInputMode();
    EXPECT_EQ(model.nextItemPointer(1), 1);
    EXPECT_EQ(model.text(EntryField::Tempo), "60");
    EXPECT_EQ(model.focus(), EntryField::Tempo);
}

// Stores two items at tempo 90, saves, opens the title again and appends a third. The reopened
// title must offer item 3 on track 2, so both the item count and the tempo have to survive the
// round trip.
TEST_F(EntryFields, AnOpenedTitleStartsWithItsTempoAndAppends) {
    MakeTitle();
    model.SetText(EntryField::Tempo, "90");
    Press(EntryKey::Enter);
    ChooseTrack(2);
    ASSERT_EQ(Item("1", "C", "4", "q"), AcceptResult::Stored);
    ASSERT_EQ(Item("1", "D", "4", "q"), AcceptResult::Stored);
    TitleContext ctx = Context();
    ASSERT_TRUE(SaveTitle(piece, ctx));
    model.ExitToMenu();

    ASSERT_TRUE(OpenTitleFile(piece, ctx, piece.settingsPath));
    // False stands for an existing title, where MakeTitle passes true for a new one. The visible
    // difference is Track, which stays blank here instead of showing "1", although the current
    // track is 1 in both cases.
    model.TitleOpened(false);
    EXPECT_EQ(model.mode(), EntryMode::Input);
    EXPECT_EQ(model.text(EntryField::Tempo), "90");
    EXPECT_EQ(model.text(EntryField::Track), "");
    EXPECT_EQ(model.focus(), EntryField::Tempo);
    EXPECT_EQ(model.currentTrack(), 1);
    EXPECT_EQ(model.nextItemPointer(2), 3);
    EXPECT_EQ(ui.trackCounts[2], "2");
    // No track file is held open after opening the title; ChooseTrack below is what selects a
    // track to work on.
    EXPECT_FALSE(files.current.has_value());
    ChooseTrack(2);
    EXPECT_EQ(model.text(EntryField::Item), "3");
    ASSERT_EQ(Item("2", "E", "4", "q"), AcceptResult::Stored);
    // A quarter note lasts 9000 at tempo 60, and the length shrinks as the tempo grows: 9000 * 60
    // / 90 = 6000. A model that had fallen back to the default tempo would store 9000.
    EXPECT_EQ(piece.duration(2, 3), 6000);
    // The END record sits directly behind the last item, so after appending item 3 it is found at
    // position 4 of the track file.
    EXPECT_EQ(Record(2, 4).noteName, "END");
}

// A refused tempo is replaced by the last valid one and the focus stays, both for Enter and for a
// click. The values are one number below the range, one above it, a word and an empty text.
TEST_F(EntryFields, TempoOutOfRangeOrNotANumberIsRefused) {
    MakeTitle();
    for (const char* bad : {"0", "1000", "abc", ""}) {
        SCOPED_TRACE(bad);
        model.SetFocus(EntryField::Tempo);
        model.SetText(EntryField::Tempo, bad);
        Press(EntryKey::Enter);
        EXPECT_EQ(model.text(EntryField::Tempo), "60");
        EXPECT_EQ(model.focus(), EntryField::Tempo);

        // A click elsewhere: the focus comes back, the field Qt offered is ignored.
        model.SetText(EntryField::Tempo, bad);
        Click(EntryField::Measure);
        EXPECT_EQ(model.text(EntryField::Tempo), "60");
        EXPECT_EQ(model.focus(), EntryField::Tempo);
    }
    // Refusing is silent and touches only the field: the title keeps its tempo and no message box
    // appears.
    EXPECT_EQ(piece.settings.tempo, "60");
    EXPECT_TRUE(ui.messages.empty());

    // Entering Track checks Tempo even when Tempo was not left through its checks.
    model.SetText(EntryField::Tempo, "1000");
    model.EnterField(EntryField::Track);
    EXPECT_EQ(model.focus(), EntryField::Tempo);
}

// A tempo change rewrites durations that were stored earlier, not just those of later items, and
// returns the screen to track 1 although track 2 was being edited.
TEST_F(EntryFields, ANewTempoRecalculatesEveryTrackAndGoesBackToTrackOne) {
    MakeTitle();
    ChooseTrack(2);
    ASSERT_EQ(Item("1", "C", "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(piece.duration(2, 1), 9000);

    model.SetFocus(EntryField::Tempo);
    // The leading blank is deliberate: the setting must come out as "120" without it.
    model.SetText(EntryField::Tempo, " 120");
    Press(EntryKey::Enter);
    EXPECT_EQ(piece.settings.tempo, "120");
    // Doubling the tempo halves the quarter note, 9000 * 60 / 120 = 4500. The item count checked
    // next must stay at 1, since recalculating changes items in place and adds none.
    EXPECT_EQ(piece.duration(2, 1), 4500);
    EXPECT_EQ(piece.itemCount[2], 1);
    EXPECT_EQ(model.text(EntryField::Track), "1");
    EXPECT_EQ(model.currentTrack(), 1);
    EXPECT_DOUBLE_EQ(timing.ticksPerBeat, 4500);
    // The busy state must be switched off again once the recalculation is over.
    EXPECT_FALSE(ui.busy);
    EXPECT_EQ(model.focus(), EntryField::Track);
}

// Follows the path from Track to Item # to Measure and tries wrong values at each stop. Four
// tracks instead of the default sixteen show that the limit, and the hint that names it, come from
// the title.
TEST_F(EntryFields, TrackAndItemChecks) {
    MakeTitle(2000, 4);
    model.SetFocus(EntryField::Track);
    EXPECT_EQ(ui.hint(), "Enter track number (1-4)");
    // With four tracks, 0 and 5 lie just outside the range; "1.5" is inside it but is not a whole
    // number. Each one is replaced by the last valid track, "1".
    for (const char* bad : {"0", "5", "x", "1.5"}) {
        SCOPED_TRACE(bad);
        model.SetText(EntryField::Track, bad);
        Press(EntryKey::Enter);
        EXPECT_EQ(model.text(EntryField::Track), "1");
        EXPECT_EQ(model.focus(), EntryField::Track);
    }
    ChooseTrack(3);
    EXPECT_EQ(model.currentTrack(), 3);
    // The open track files must follow the model's choice, otherwise items would be read from or
    // written to another track than the one shown.
    EXPECT_EQ(files.currentTrack, 3);
    EXPECT_EQ(model.text(EntryField::Measure), "1");  // Item 1 gets its defaults
    EXPECT_EQ(model.text(EntryField::Adjustment), "0");
    EXPECT_EQ(model.text(EntryField::Dynamics), "64");
    ASSERT_EQ(Item("1", "C", "4", "q"), AcceptResult::Stored);
    ASSERT_EQ(Item("1", "D", "4", "q"), AcceptResult::Stored);

    // Item # from 1 to the items entered plus 1: 3 appends, 4 is refused.
    model.SetFocus(EntryField::Item);
    model.SetText(EntryField::Item, "4");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Item);
    // The refused number is replaced by the append position, 2 items + 1 = 3, not by the number of
    // the last item.
    EXPECT_EQ(model.text(EntryField::Item), "3");
    model.SetText(EntryField::Item, "3");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.nextItemPointer(3), 3);
    ASSERT_EQ(Item("2", "E", "4", "q"), AcceptResult::Stored);
    EXPECT_EQ(piece.itemCount[3], 3);

    // Entering Measure checks Item #.
    model.SetText(EntryField::Item, "9");
    // Goes to Measure without leaving Item # first, so the check has to happen on entry as well;
    // the focus is sent back.
    model.EnterField(EntryField::Measure);
    EXPECT_EQ(model.focus(), EntryField::Item);

    // An existing item is loaded for scanning.
    model.SetText(EntryField::Item, "2");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.text(EntryField::Note), "D");
    EXPECT_EQ(model.text(EntryField::Octave), "4");
    EXPECT_EQ(model.text(EntryField::NoteValue), "q");
    EXPECT_EQ(model.text(EntryField::Measure), "1");
    // Loading an item moves the track's pointer onto it, from the append position down to 2.
    EXPECT_EQ(model.nextItemPointer(3), 2);
}

// Unlike Tempo, Track and Item #, a wrong Measure is not replaced by an earlier value: "x1" stays
// in the field for correction and only the focus is held.
TEST_F(EntryFields, MeasureMustBeNumericToLeave) {
    MakeTitle();
    ChooseTrack(1);
    model.SetText(EntryField::Measure, "x1");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.text(EntryField::Measure), "x1");
    model.SetText(EntryField::Measure, "3");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Note);
}

// Up and Shift+Tab leave a field without checking it, so "junk" may stay in Measure and Item # on
// the way back. Tempo is the exception and is checked in both directions.
TEST_F(EntryFields, BackwardMovesSkipTheChecks) {
    MakeTitle();
    ChooseTrack(1);
    model.SetText(EntryField::Measure, "junk");
    EXPECT_EQ(Press(EntryKey::Up), KeyResult::Handled);
    EXPECT_EQ(model.focus(), EntryField::Item);
    // The flag covers just the one move. If it stayed set after reaching Item #, the next forward
    // move would skip its check too.
    EXPECT_FALSE(model.backwardMove());
    EXPECT_EQ(model.text(EntryField::Measure), "junk");
    model.SetText(EntryField::Item, "junk");
    EXPECT_EQ(Press(EntryKey::ShiftTab), KeyResult::Handled);
    EXPECT_EQ(model.focus(), EntryField::Track);
    EXPECT_EQ(model.text(EntryField::Item), "junk");
    Press(EntryKey::Up);
    EXPECT_EQ(model.focus(), EntryField::Tempo);
    EXPECT_TRUE(model.backwardMove());  // entering Tempo keeps it
    // Tempo is checked even on a backward move.
    model.SetText(EntryField::Tempo, "0");
    Press(EntryKey::Up);
    EXPECT_EQ(model.focus(), EntryField::Tempo);
    EXPECT_EQ(model.text(EntryField::Tempo), "60");
    // Forward again: Track is fine, Item # gets its last valid text back.
    Press(EntryKey::Enter);
    // Together with the Enter before it, this goes from Tempo over Track to Item #; the third
    // Enter then reaches Measure, by which time "junk" has given way to "1".
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Item);
    Press(EntryKey::Enter);
    EXPECT_EQ(model.focus(), EntryField::Measure);
    EXPECT_EQ(model.text(EntryField::Item), "1");
}

// Covers two separate corrections: TypeCharacter changes single characters as they are typed, and
// leaving the field tidies the whole text. Which case a typed "b" gets depends on a key-press
// count kept by the model, so the order of the Type calls matters.
TEST_F(EntryFields, TypingInNoteAndNoteValue) {
    MakeTitle();
    ChooseTrack(1);
    Press(EntryKey::Enter);
    ASSERT_EQ(model.focus(), EntryField::Note);
    // The "e" is press one and becomes "E"; the "b" is press two and stays small as a flat sign.
    // The next two letters are presses three and four, so both become capitals.
    Type("eb");
    EXPECT_EQ(model.text(EntryField::Note), "Eb");
    // Only the second key press since input mode started gives the flat.
    Type("bb");
    EXPECT_EQ(model.text(EntryField::Note), "BB");
    // Leaving Note with bb gives Bb.
    model.SetText(EntryField::Note, " bb");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.text(EntryField::Note), "Bb");
    ASSERT_EQ(model.focus(), EntryField::Octave);
    // Characters for Octave pass through unchanged. The call only returns the character and does
    // not write it into the field.
    EXPECT_EQ(model.TypeCharacter(EntryField::Octave, 'x'), 'x');
    Press(EntryKey::Enter);
    Type("Q.");
    EXPECT_EQ(model.text(EntryField::NoteValue), "q.");
    // Blanks in front are removed when the field is left, just as in Note above. The hint that
    // follows shows that the focus has moved on to Adjustment.
    model.SetText(EntryField::NoteValue, "  q.");
    Press(EntryKey::Enter);
    EXPECT_EQ(model.text(EntryField::NoteValue), "q.");
    EXPECT_EQ(ui.hint(), "Adjustment values from -999 (faster) to 9999 (slower)");

    // Accepting resets the key-press count.
    model.SetText(EntryField::Octave, "4");
    model.SetText(EntryField::Dynamics, "64");
    ASSERT_EQ(model.Accept(), AcceptResult::Stored);
    model.SetFocus(EntryField::Note);
    // Counting starts again after Accept, so "a" is press one and "b" is press two, which gives
    // "Ab" and not "AB".
    Type("ab");
    EXPECT_EQ(model.text(EntryField::Note), "Ab");
}

// One row of the keyword table: the text left in Note and the state expected of the four fields
// behind it. Fields and labels are separate arrays because they can differ: "R" disables the
// Octave and Dynamics fields but leaves their labels enabled.
struct DependentCase {
    const char* note;
    bool fields[4];  // Octave, Note Value, Duration Adjustment, Dynamics enabled
    bool labels[4];
    const char* noteValueCaption;
    const char* dynamicsCaption;
    EntryField focusAfter;
};

// Leaving Note is what disables and relabels the later fields, and Enter then skips to the first
// one still enabled: "R" goes to Note Value, "LOCAT" to Dynamics, and "END", with none left, to
// Accept.
TEST_F(EntryFields, KeywordsDisableAndRelabelTheDependentFields) {
    const DependentCase cases[] = {
        {"C", {true, true, true, true}, {true, true, true, true}, "Note Value", "Dynamics", EntryField::Octave},
        {"R", {false, true, true, false}, {true, true, true, true}, "Note Value", "Dynamics", EntryField::NoteValue},
        {"END", {false, false, false, false}, {false, false, false, false}, "Note Value", "Dynamics",
         EntryField::Accept},
        {"SUSON", {false, false, false, false}, {false, false, false, false}, "Note Value", "Dynamics",
         EntryField::Accept},
        {"SOFOF", {false, false, false, false}, {false, false, false, false}, "Note Value", "Dynamics",
         EntryField::Accept},
        {"TEMPO", {false, true, false, true}, {false, true, false, true}, "Beat Value", "Beats per Minute",
         EntryField::NoteValue},
        {"LOCAT", {false, false, false, true}, {false, false, false, true}, "Note Value", "Location",
         EntryField::Dynamics},
    };
    // This order must match the bool arrays in DependentCase, since one index is used for the
    // fields, the labels and the expected values.
    const EntryField fields[4] = {EntryField::Octave, EntryField::NoteValue, EntryField::Adjustment,
                                  EntryField::Dynamics};
    const EntryLabel labels[4] = {EntryLabel::Octave, EntryLabel::NoteValue, EntryLabel::Adjustment,
                                  EntryLabel::Dynamics};
    MakeTitle();
    ChooseTrack(16);
    for (const DependentCase& c : cases) {
        SCOPED_TRACE(c.note);
        // Expects the focus on Measure. ChooseTrack provides that for the first row and the
        // SetFocus at the end of the loop for the later ones.
        Press(EntryKey::Enter);
        ASSERT_EQ(model.focus(), EntryField::Note);
        EXPECT_FALSE(model.dependentFieldsDisabled());
        // Lower case goes in and the table's spelling must come out, so the same Enter also proves
        // that keywords are converted to capitals.
        model.SetText(EntryField::Note, ToLower(c.note));
        Press(EntryKey::Enter);
        EXPECT_EQ(model.text(EntryField::Note), c.note);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(model.fieldEnabled(fields[i]), c.fields[i]) << i;
            EXPECT_EQ(model.labelEnabled(labels[i]), c.labels[i]) << i;
        }
        EXPECT_EQ(model.labelCaption(EntryLabel::NoteValue), c.noteValueCaption);
        EXPECT_EQ(model.labelCaption(EntryLabel::Dynamics), c.dynamicsCaption);
        EXPECT_EQ(model.labelCaption(EntryLabel::Octave), "Octave");
        EXPECT_EQ(model.focus(), c.focusAfter);
        // "C" is the one row that is a plain note. It is wrapped in std::string so that the
        // characters are compared and not the pointers.
        EXPECT_EQ(model.dependentFieldsDisabled(), std::string(c.note) != "C");
        // Back to Measure: the dependent fields are enabled again.
        model.SetFocus(EntryField::Measure);
        EXPECT_TRUE(model.fieldEnabled(EntryField::Octave));
        EXPECT_TRUE(model.labelEnabled(EntryLabel::Adjustment));
    }
}

// Home counts an empty Measure as 0, so it becomes 1. The text and the numeric bar are checked
// separately because the longest case does not fit an int: its text still grows by one while
// currentBar gives 0.
TEST_F(EntryFields, HomeOnMeasureAddsOneAndMovesToNote) {
    struct HomeCase {
        const char* measure;
        const char* after;
        int currentBar;  // 0: no bar a track can hold
    };
    const HomeCase cases[] = {
        {"12", "13", 13},
        {"", "1", 1},
        // A mistyped bar far beyond any int: the text follows, the bar is none.
        {"99999999999", "100000000000", 0},
    };
    MakeTitle();
    ChooseTrack(1);
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.measure);
        // Needed on each pass, because Home has just moved the focus to Note, where the same key
        // is ignored.
        model.SetFocus(EntryField::Measure);
        model.SetText(EntryField::Measure, c.measure);
        EXPECT_EQ(Press(EntryKey::Home), KeyResult::Handled);
        EXPECT_EQ(model.text(EntryField::Measure), c.after);
        EXPECT_EQ(model.currentBar(), c.currentBar);
        EXPECT_EQ(model.focus(), EntryField::Note);
    }
    // Home elsewhere is the field's own key.
    EXPECT_EQ(Press(EntryKey::Home), KeyResult::Ignored);
}

// Separates two kinds of refusal. F9 on Item # is NotAvailable because no hook is set for it,
// while F9 on Measure is Ignored because that field does not use the key. Neither may change the
// entry, move the focus or show a message.
TEST_F(EntryFields, KeysOfTheFields) {
    MakeTitle();
    ChooseTrack(1);
    struct KeyCase {
        EntryField field;
        EntryKey key;
        KeyResult result;
    };
    const KeyCase cases[] = {
        {EntryField::Item, EntryKey::F9, KeyResult::NotAvailable},
        {EntryField::Item, EntryKey::F4, KeyResult::NotAvailable},
        {EntryField::Item, EntryKey::F5, KeyResult::NotAvailable},
        {EntryField::Measure, EntryKey::F11, KeyResult::NotAvailable},
        {EntryField::Measure, EntryKey::F10, KeyResult::NotAvailable},
        {EntryField::Measure, EntryKey::F8, KeyResult::NotAvailable},
        {EntryField::Measure, EntryKey::F6, KeyResult::NotAvailable},
        {EntryField::Note, EntryKey::F7, KeyResult::NotAvailable},
        {EntryField::Measure, EntryKey::F9, KeyResult::Ignored},
        {EntryField::Note, EntryKey::F11, KeyResult::Ignored},
        {EntryField::Tempo, EntryKey::F2, KeyResult::Ignored},
    };
    for (const KeyCase& c : cases) {
        model.SetFocus(c.field);
        // A copy, not a reference, so that a change made by the key would show up in the
        // comparison.
        const ItemRecord before = model.entry();
        EXPECT_EQ(model.Key(c.key, c.field), c.result) << static_cast<int>(c.key);
        EXPECT_EQ(model.entry(), before);
        EXPECT_EQ(model.focus(), c.field);
    }
    EXPECT_TRUE(ui.messages.empty());

    model.SetFocus(EntryField::Note);
    EXPECT_EQ(Press(EntryKey::F2), KeyResult::Handled);
    // F2 and F3 each write a whole keyword over the content of Note, so the second replaces the
    // first and is not added to it.
    EXPECT_EQ(model.text(EntryField::Note), "SUSON");
    EXPECT_EQ(Press(EntryKey::F3), KeyResult::Handled);
    EXPECT_EQ(model.text(EntryField::Note), "SOFON");
    // Function keys with Shift, Ctrl or Alt do nothing.
    EXPECT_EQ(model.Key(EntryKey::F2, EntryField::Note, true), KeyResult::Ignored);
    EXPECT_EQ(model.text(EntryField::Note), "SOFON");
    // Enter with a modifier never reaches the field, but moves nowhere.
    EXPECT_EQ(model.Key(EntryKey::Enter, EntryField::Note, true), KeyResult::Handled);
    EXPECT_EQ(model.focus(), EntryField::Note);
}

// With a hook set, keys that were NotAvailable become Handled. The note hook returns the text to
// put into Note; the bar hook returns nothing and works on the model it is given, moving the item
// pointer and refreshing the number shown.
TEST_F(EntryFields, HooksOfLaterOperations) {
    MakeTitle();
    ChooseTrack(1);
    int calls = 0;
    model.hooks.noteOptions = [&](EntryModel& m) -> std::optional<std::string> {
        ++calls;
        EXPECT_TRUE(m.backwardMove());  // Note is not checked while the dialog has the focus
        return std::string("TEMPO");
    };
    model.hooks.findBar = [&](EntryModel& m) {
        ++calls;
        m.piece().itemPointer[1] = 1;
        m.ShowItemNumber();
    };
    model.SetFocus(EntryField::Note);
    model.SetText(EntryField::Note, "x y");
    EXPECT_EQ(Press(EntryKey::F7), KeyResult::Handled);
    EXPECT_EQ(model.text(EntryField::Note), "TEMPO");
    EXPECT_EQ(model.focus(), EntryField::Note);
    EXPECT_EQ(ui.hint(), "Press <ENTER> to accept");
    model.SetFocus(EntryField::Item);
    EXPECT_EQ(Press(EntryKey::F9), KeyResult::Handled);
    // One call for F7 and one for F9; a hook run twice or not at all would change the sum.
    EXPECT_EQ(calls, 2);
}

// A keyword without dependent fields sends Enter from Note straight to the Accept button, where a
// second Enter stores the item and returns to Note for the next one. The field order is a ring,
// with Accept next to Tempo.
TEST_F(EntryFields, EnterOnTheAcceptButtonAcceptsAndTabOrderWraps) {
    MakeTitle();
    ChooseTrack(16);
    Press(EntryKey::Enter);
    model.SetText(EntryField::Note, "suson");
    Press(EntryKey::Enter);
    ASSERT_EQ(model.focus(), EntryField::Accept);
    EXPECT_EQ(Press(EntryKey::Enter), KeyResult::Handled);
    EXPECT_EQ(piece.itemCount[16], 1);
    EXPECT_EQ(model.focus(), EntryField::Note);
    // Up from Tempo goes round to the Accept button, Tab from there to Tempo.
    model.SetFocus(EntryField::Tempo);
    Press(EntryKey::Up);
    EXPECT_EQ(model.focus(), EntryField::Accept);
    Press(EntryKey::Tab);
    EXPECT_EQ(model.focus(), EntryField::Tempo);
}

// Needs no title, since these functions depend only on their arguments. The number passed to
// FieldHint is the track count, which shows up as the upper limit in the Track hint.
TEST_F(EntryFields, ControlNamesAndHints) {
    EXPECT_STREQ(ControlName(EntryField::Measure), "txtBar");
    EXPECT_STREQ(ControlName(EntryField::NoteValue), "txtDur");
    EXPECT_STREQ(ControlName(EntryLabel::Adjustment), "lblAdjustment");
    EXPECT_EQ(FieldHint(EntryField::NoteValue, 16),
              "w=whole note h=half note q, e, s, t for others, z=sixty fourth; q.=dotted quarter, q3=quarter "
              "triplet etc.\"");
    EXPECT_EQ(FieldHint(EntryField::Track, 16), "Enter track number (1-16)");
}

}  // namespace
