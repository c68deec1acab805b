#pragma once
// The entry screen as a model: everything frmKLX shows and everything it does
// with the keyboard, without Qt. The window mirrors this state onto its
// widgets after every call and forwards Qt's focus, key and text events here;
// the whole behaviour of item entry is tested through this class alone.
//
// Threads: every member is called on the UI thread.
//
// How the window drives it
// ------------------------
// * Mirroring: after any call, read text()/fieldEnabled()/labelCaption()/
//   labelEnabled()/focus()/measureBackground()/mode()/menuVisible()/
//   tableHeading()/fieldsVisible()/buttonsEnabled() and apply them. revision()
//   grows with every change, so the window may skip unchanged states.
// * The hint and key lines and the per-track counts go out through the
//   UiPort (SetHintLine, SetKeyLine, ShowTrackCount) as they change; the
//   model also keeps the last hint/key texts it wrote (hintLine(), keyLine())
//   for tests. Other operations (Recalc, Save) write those lines directly.
// * Focus: focus() is where the focus should be. Every move the model makes
//   itself (Enter, Up, Tab, Shift+Tab, Home, a failed check that returns the
//   focus, END moving to the Accept button) is complete inside the model,
//   including the checks and the hint of the field entered. The window then
//   puts the Qt focus on widget(focus()) with its own focus forwarding
//   suppressed, and selects the whole text of that field.
//   Moves that Qt makes on its own (a mouse click into a field or onto the
//   Accept button) are forwarded as LeaveField(old) from focusOutEvent and
//   EnterField(new) from focusInEvent (not the focus changes of another
//   window being activated or of a popup: Qt::ActiveWindowFocusReason and
//   Qt::PopupFocusReason). When LeaveField's checks send the
//   focus elsewhere, the EnterField that Qt sends next for another widget is
//   ignored; the window sees focus() differ from its focus widget and moves
//   the focus back. Give btnExitKLXfrm Qt::NoFocus so that a click on it does
//   not leave (and check) the focused field first.
// * Keys: give every key of the entry screen to Key() before the field sees
//   it (the window's event filter); when Key() returns anything but Ignored,
//   swallow the key. Tab and Shift+Tab must go through Key() as well, so that
//   Qt does not move the focus by itself.
// * Typing: for every character key in a field (printable characters, and
//   Backspace as '\b'), call TypeCharacter(); insert the character it returns
//   instead of the typed one (Backspace: let the field handle it). After the
//   field's text changed by the user, call SetText(field, newText).
// * Menus: call MenuHeadingChosen() when a menu heading is opened (File,
//   Edit, Play, Miscellaneous, Help). Edit, "Add/Edit/Scan &Notes..." calls
//   EnterInputMode(); "E&xit to Menu", Esc and Alt+X end in ExitToMenu().
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/Piece.h"
#include "model/Title.h"  // kNoFileOpenText, kNoFileOpenTitle
#include "model/TrackFile.h"
#include "notation/Notation.h"
#include "notation/TimingState.h"
#include "shell/UiPort.h"

namespace keyloom {

// The entry fields in tab order, then the "Accept &Item" button. None: no
// field of the model has the focus (menu mode).
enum class EntryField { Tempo, Track, Item, Measure, Note, Octave, NoteValue, Adjustment, Dynamics, Accept, None };
inline constexpr int kEntryFieldCount = 9;  // Tempo .. Dynamics

// The objectName of a field's widget: "txtTempo", "txtTrack", "txtItem",
// "txtBar", "txtNote", "txtOcta", "txtDur", "txtAdj", "txtDyn", "btnAccept"
// ("" for None).
const char* ControlName(EntryField field);

// The four caption labels that a keyword on the Note field disables or relabels.
enum class EntryLabel { Octave, NoteValue, Adjustment, Dynamics };
// "lblOctave", "lblNoteValue", "lblAdjustment", "lblDynamics".
const char* ControlName(EntryLabel label);

// Background of the Measure field: Normal is the field's own colour; White
// after moving onto an existing item; Yellow (255, 255, 0) while the next
// item of an insertion run is being typed.
enum class MeasureBackground { Normal, White, Yellow };

enum class EntryMode { Menu, Input };

enum class MenuHeading { File, Edit, Play, Misc, Help };

// Keys of the entry screen. AltI and AltX are the access keys of the two
// buttons; ShiftTab is Tab with Shift.
enum class EntryKey { Enter, Up, Tab, ShiftTab, Home, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, AltI, Esc, AltX };

enum class KeyResult {
    Ignored,       // not a key of the entry screen here: let the field have it
    Handled,       // done; swallow the key
    NotAvailable,  // a key of an operation that is not built yet: swallow it, nothing happened
};

enum class AcceptResult {
    Skipped,   // not in input mode, or exiting: nothing happened
    Refused,   // a field failed its check; it has its last accepted value back and the focus
    Stored,    // the item was written, stored and the next item prepared
    Ended,     // END: the track was closed and recalculated
    TrackFull, // the Space Limitation message was shown; nothing was stored
    Failed,    // writing the record or the end marker failed (reported with ShowError)
};

// What a menu heading asks of the window besides the model's state.
struct MenuHeadingResult {
    bool proceed = true;            // false: the "No file has yet been opened" message was shown; offer no items
    bool clearTimeElapsed = false;  // empty lblTimeElapsed
};

// The Measure, Note, Octave, Note Value and Dynamics texts of the last valid
// entry; a field found invalid on accepting gets its value back.
struct LastAccepted {
    std::string measure;
    std::string note;
    std::string octave = "0";
    std::string noteValue;
    std::string dynamics;
};

class EntryModel;

// The operations that later work attaches to the keys of the Item #, Measure
// and Note fields. A key whose hook is empty returns KeyResult::NotAvailable.
// Each hook runs on the current track (piece.currentTrack, whose file is
// files.current) with the item pointer piece.itemPointer[track]; it may move
// the pointer and show items through the model (ShowItemNumber,
// ShowItemAtPointer, entry()).
struct EntryHooks {
    // Item #: F9 Find Bar, F4 next tempo change, F5 next location.
    std::function<void(EntryModel&)> findBar;
    std::function<void(EntryModel&)> nextTempo;
    std::function<void(EntryModel&)> nextLocation;
    // Measure: F11 Insert Items, returning the number of blank items inserted
    // at the pointer (0: nothing inserted). The model then starts the
    // insertion run, empties Measure and Note and shows Item #.
    std::function<int(EntryModel&)> insertItems;
    // Measure: F10 Delete Items, returning whether items were deleted; the
    // model then clears the insertion count and shows Item #.
    std::function<bool(EntryModel&)> deleteItems;
    // Measure: F8 Copy by Item and F6 Revise Bar Numbers (dialog, then the
    // operation when it ends with "okay"). The model shows Item # afterwards.
    std::function<void(EntryModel&)> copyItems;
    std::function<void(EntryModel&)> reviseBarNumbers;
    // Note: F7 Options at Note; the chosen keyword, nullopt when cancelled.
    // The model shows it in Note with the hint "Press <ENTER> to accept".
    std::function<std::optional<std::string>(EntryModel&)> noteOptions;
};

// Texts of the entry screen.
inline constexpr const char* kInputModeKeyLine =
    "Accept=F12 or Alt + i; Exit=Esc or Alt + x ;Next input=Enter or Tab;Previous input=up arrow or Shift+Tab";
inline constexpr const char* kMenuModeKeyLine = "Select a Menu Item";
inline constexpr const char* kItemsEnteredHeading = "Items Entered";
inline constexpr const char* kDurationsHeading = "Durations";
inline constexpr const char* kPressEnterToAccept = "Press <ENTER> to accept";
inline constexpr const char* kEditNotesOperation = "mnuEdtNotes";

// The hint of a field (Track: "Enter track number (1-" + numberOfTracks + ")").
std::string FieldHint(EntryField field, int numberOfTracks);

class EntryModel {
public:
    // The model works on the open title `piece`, its record files `files`,
    // the timing state shared with Recalc and the UI port. All four outlive
    // the model. It starts in menu mode with every field empty.
    EntryModel(Piece& piece, OpenTrackFiles& files, TimingState& timing, UiPort& ui);

    // ---- Modes and menus ------------------------------------------------

    // Edit, "Add/Edit/Scan &Notes...": current operation "mnuEdtNotes",
    // preparedFlag emptied, Note key-press counter reset; File, Edit, Play and
    // Miscellaneous hidden, the nine fields shown, both buttons enabled, hint
    // line cleared, input-mode key line; the per-track counts refreshed; every
    // track's next item pointer = items entered + 1; Tempo shows the title's
    // tempo and gets the focus. Also clears the exiting state.
    void EnterInputMode();

    // After New or Open of a title (the file operations call it): input mode
    // as above; a new title also gets Track "1".
    void TitleOpened(bool newTitle);

    // "E&xit to Menu", Esc, Alt+X: the four menus shown, the nine fields
    // emptied and hidden, both buttons disabled, the exiting state set, hint
    // line cleared, key line "Select a Menu Item".
    void ExitToMenu();

    // A menu heading was opened. File, Edit, Misc: heading "Items Entered",
    // per-track counts refreshed, lblTimeElapsed cleared, exiting cleared
    // (File also empties the hint line). Play: heading "Durations", exiting
    // cleared. Edit and Play first need an open title; without one they show
    // "No file has yet been opened" (exclamation, title of three blanks, OK)
    // and do nothing else.
    MenuHeadingResult MenuHeadingChosen(MenuHeading heading);

    // ---- Events from the window ----------------------------------------

    // The focus has arrived in `field` (a Qt focus-in the window did not
    // cause itself). Runs the checks on the field before it (Track: Tempo;
    // Item #: Track; Measure: Item #), which may send the focus back there;
    // Measure and Note enable the dependent fields again; then the hint, and
    // the backward-move state is cleared (not by Tempo). Ignored in menu mode
    // and right after a LeaveField that sent the focus elsewhere.
    void EnterField(EntryField field);

    // The focus is leaving `field`. Runs the field's leave checks, unless the
    // screen is exiting, or this is a backward move (`backward`, or the
    // backward-move state) and the field is not Tempo. A failed check puts
    // the last valid text back where the rules say so and returns the focus.
    void LeaveField(EntryField field, bool backward = false);

    // A key on `field` (the field that has the focus; Accept for the
    // button). `modifierHeld`: Shift, Ctrl or Alt is held (function keys,
    // Enter, Up and Home then do nothing; not for AltI, AltX and ShiftTab).
    KeyResult Key(EntryKey key, EntryField field, bool modifierHeld = false);

    // A character typed into `field`; returns the character to insert. Note:
    // capitals, except that a B typed as the second key press since input
    // mode started or since the last accept becomes the small "b" of a flat.
    // Note Value: small letters. Other fields: unchanged. Every call on Note
    // counts as a key press.
    char TypeCharacter(EntryField field, char typed);

    // The user changed a field's text.
    void SetText(EntryField field, std::string text);

    // "Accept &Item" (the button, F12, Alt+I): checks the fields, writes the
    // item's record at the next item pointer, stores its timing, advances the
    // pointer and prepares the next item; END closes the track and
    // recalculates it.
    AcceptResult Accept();

    // ---- State to mirror ---------------------------------------------

    EntryMode mode() const { return mode_; }
    bool menuVisible(MenuHeading heading) const;
    bool fieldsVisible() const { return mode_ == EntryMode::Input; }
    bool buttonsEnabled() const { return mode_ == EntryMode::Input; }

    const std::string& text(EntryField field) const;
    bool fieldEnabled(EntryField field) const;
    const std::string& labelCaption(EntryLabel label) const;
    bool labelEnabled(EntryLabel label) const;

    EntryField focus() const { return focus_; }
    // Grows each time the model puts the focus somewhere, even on the field
    // that already has it (the window then selects its whole text again).
    int focusSerial() const { return focusSerial_; }

    MeasureBackground measureBackground() const { return measureBackground_; }
    const std::string& tableHeading() const { return tableHeading_; }
    const std::string& hintLine() const { return hintLine_; }
    const std::string& keyLine() const { return keyLine_; }
    int revision() const { return revision_; }

    // ---- Screen state ------------------------------------------------------

    int currentTrack() const { return piece_.currentTrack; }
    // The next item pointer of a track (1 to items entered + 1).
    int nextItemPointer(int track) const { return piece_.itemPointer.Get(track); }
    const LastAccepted& lastAccepted() const { return last_; }
    int insertionCount() const { return insertionCount_; }
    bool dependentFieldsDisabled() const { return dependentDisabled_; }
    bool backwardMove() const { return backwardMove_; }
    bool exiting() const { return exiting_; }
    int noteKeyPresses() const { return noteKeyPresses_; }
    // The bar taken by Home on Measure (0 before the first Home).
    int currentBar() const { return currentBar_; }
    const std::string& currentOperation() const { return piece_.currentOperation; }
    void SetCurrentOperation(std::string name) { piece_.currentOperation = std::move(name); }
    // The text left by a modal dialog for its caller ("okay", "" or a keyword).
    std::string dialogResult;

    // ---- For the editing operations (hooks) --------------------------

    // The six texts of the Measure, Note, Octave, Note Value, Duration
    // Adjustment and Dynamics fields: the entry record used with LoadItem and
    // StoreItem. Changing it changes those fields (call Touch() afterwards so
    // the window sees the new revision).
    ItemRecord& entry() { return entry_; }
    const ItemRecord& entry() const { return entry_; }
    void Touch() { ++revision_; }

    // Item # shows the current track's next item pointer.
    void ShowItemNumber();
    // Loads the record at the next item pointer into the six fields (LoadItem);
    // returns whether it was read.
    bool ShowItemAtPointer();
    // Puts the focus on a field as the model's own move (hint, selection; no
    // leave checks).
    void SetFocus(EntryField field);
    // Sets the insertion run: `count` items to be typed from `firstItem` on.
    void StartInsertionRun(int count, int firstItem);
    void ClearInsertion() { insertionCount_ = 0; insertionNext_ = 0; ++revision_; }

    EntryHooks hooks;

    Piece& piece() { return piece_; }
    OpenTrackFiles& files() { return files_; }
    TimingState& timing() { return timing_; }
    UiPort& ui() { return ui_; }

private:
    std::string& textRef(EntryField field);
    void SetHint(const std::string& text);
    void SetKey(const std::string& text);
    int TracksInUse() const;
    void RefreshTrackCounts();
    bool TrackTextValid() const;
    bool ItemTextValid() const;
    // The model's own focus moves: leave `from` (with its checks), then enter
    // the next enabled field in tab order (step +1 or -1), or `to`, unless
    // the checks sent the focus elsewhere.
    void MoveFocus(EntryField from, int step, bool backward);
    void MoveFocusTo(EntryField from, EntryField to);
    EntryField NextInOrder(EntryField from, int step) const;
    // Enters `field` with the checks on the field before it.
    void EnterChecked(EntryField field);
    // A check sends the focus to `field`; the next Qt focus-in is ignored.
    void Redirect(EntryField field);

    void LeaveTempo();
    void LeaveTrack();
    void LeaveItem();
    void ChooseTrack(int track);
    void ApplyNoteDependents();
    void DisableDependents(bool octave, bool noteValue, bool adjustment, bool dynamics, bool labelsToo);
    void EnableDependents();
    void SetDependentLabels(const char* noteValueCaption, const char* dynamicsCaption);

    AcceptResult AcceptEnd(int pointer);
    AcceptResult RefuseField(EntryField field, const std::string& restored);
    void PrepareNextItem(int acceptedPointer, NoteKind kind);

    Piece& piece_;
    OpenTrackFiles& files_;
    TimingState& timing_;
    UiPort& ui_;

    EntryMode mode_ = EntryMode::Menu;
    std::string tempoText_, trackText_, itemText_;
    std::string scratch_;  // the text of the Accept button and None: always empty
    ItemRecord entry_;
    bool enabled_[kEntryFieldCount];
    std::string captions_[4];
    bool labelEnabled_[4];

    EntryField focus_ = EntryField::None;
    int focusSerial_ = 0;
    bool redirectPending_ = false;

    MeasureBackground measureBackground_ = MeasureBackground::Normal;
    std::string tableHeading_ = kItemsEnteredHeading;
    std::string hintLine_, keyLine_ = kMenuModeKeyLine;
    int revision_ = 0;

    std::string lastValidTempo_ = "60", lastValidTrack_ = "1", lastValidItem_ = "1";
    LastAccepted last_;
    int insertionCount_ = 0;
    int insertionNext_ = 0;  // the item of the insertion run to be typed next
    bool dependentDisabled_ = false;
    bool backwardMove_ = false;
    bool exiting_ = false;
    int noteKeyPresses_ = 0;
    int currentBar_ = 0;
};

}  // namespace keyloom
