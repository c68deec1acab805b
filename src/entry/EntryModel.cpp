/*
 * Runs the item entry screen as a model: it holds the field texts, enabled flags, focus and hint
 * lines, and writes accepted items to the piece and its track files. Key moves the focus by
 * checking the field being left (LeaveField) and then the one being entered (EnterChecked); a
 * failed leave check sets redirectPending_, which stops the original move. Leaving Tempo, Track or
 * Item acts on the piece or timing at once, while the remaining fields gather in entry_ until
 * Accept checks and stores them. The current track and its item pointer decide which item is shown
 * and overwritten.
 */
#include "entry/EntryModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "notation/Notation.h"
#include "notation/Recalc.h"
#include "shell/Text.h"

namespace keyloom {

namespace {

// NextInOrder walks this list as a ring, so Accept is followed by Tempo and, going backward, Tempo
// by Accept.
constexpr EntryField kTabOrder[] = {EntryField::Tempo,      EntryField::Track,      EntryField::Item,
                                    EntryField::Measure,    EntryField::Note,       EntryField::Octave,
                                    EntryField::NoteValue,  EntryField::Adjustment, EntryField::Dynamics,
                                    EntryField::Accept};
constexpr int kTabOrderSize = static_cast<int>(std::size(kTabOrder));

// In the order of EntryLabel, since LabelIndex is used to pick from the captions copied from here.
constexpr const char* kDefaultCaptions[4] = {"Octave", "Note Value", "Duration Adjustment", "Dynamics"};

int FieldIndex(EntryField field) { return static_cast<int>(field); }
// The text fields must hold the enumerators below kEntryFieldCount, because the same index is used
// for enabled_ and by the loop in ExitToMenu that clears the texts.
bool IsTextField(EntryField field) { return FieldIndex(field) < kEntryFieldCount; }
int LabelIndex(EntryLabel label) { return static_cast<int>(label); }

// A number turned into text without a leading blank ("13", "12.5").
std::string PlainNumber(double value) {
    // The tests before the cast keep infinities, NaN and values too large for exact whole-number
    // output away from the integer conversion. 13.0 becomes "13", while 12.5 takes the "%.15g"
    // path.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return NumberText(static_cast<long long>(value));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

// Both limits are included and fractions are allowed, so 1, 120.5 and 999 pass while 0.5 does not.
bool ValidTempoText(const std::string& text) {
    if (!IsNumeric(text)) return false;
    const double v = NumericValue(text);
    return v >= 1 && v <= 999;
}

}  // namespace

const char* ControlName(EntryField field) {
    switch (field) {
        case EntryField::Tempo: return "txtTempo";
        case EntryField::Track: return "txtTrack";
        case EntryField::Item: return "txtItem";
        case EntryField::Measure: return "txtBar";
        case EntryField::Note: return "txtNote";
        case EntryField::Octave: return "txtOcta";
        case EntryField::NoteValue: return "txtDur";
        case EntryField::Adjustment: return "txtAdj";
        case EntryField::Dynamics: return "txtDyn";
        case EntryField::Accept: return "btnAccept";
        case EntryField::None: return "";
    }
    // Reached only for a value outside the enumeration, since each enumerator returns above.
    return "";
}

const char* ControlName(EntryLabel label) {
    switch (label) {
        case EntryLabel::Octave: return "lblOctave";
        case EntryLabel::NoteValue: return "lblNoteValue";
        case EntryLabel::Adjustment: return "lblAdjustment";
        case EntryLabel::Dynamics: return "lblDynamics";
    }
    return "";
}

std::string FieldHint(EntryField field, int numberOfTracks) {
    switch (field) {
        case EntryField::Tempo: return "Enter number of quarter notes per time period (approximate)";
        case EntryField::Track: return "Enter track number (1-" + NumberText(numberOfTracks) + ")";
        case EntryField::Item:
            return "Press F9 to go to a Bar; F4 to go to next Tempo change; F5 to go to next Location No.";
        case EntryField::Measure:
            return "Press F11 to insert item(s); F10 to delete Item(s); F6=revise bar nos.; F8=copy items";
        case EntryField::Note:
            return "Enter note names C Eb F# etc.; F2=Sustain Pedal (Track 16), F3=Soft Pedal (Track 15), or F7";
        case EntryField::Octave: return "Enter octave (0-8)";
        case EntryField::NoteValue:
            return "w=whole note h=half note q, e, s, t for others, z=sixty fourth; q.=dotted quarter, "
                   "q3=quarter triplet etc.\"";
        case EntryField::Adjustment: return "Adjustment values from -999 (faster) to 9999 (slower)";
        case EntryField::Dynamics: return "Dynamics range from 1-127";
        case EntryField::Accept:
        case EntryField::None: return "";
    }
    return "";
}

EntryModel::EntryModel(Piece& piece, OpenTrackFiles& files, TimingState& timing, UiPort& ui)
    : piece_(piece), files_(files), timing_(timing), ui_(ui) {
    std::fill(std::begin(enabled_), std::end(enabled_), true);
    std::fill(std::begin(labelEnabled_), std::end(labelEnabled_), true);
    for (int i = 0; i < 4; ++i) captions_[i] = kDefaultCaptions[i];
}

// ---- Small helpers ------------------------------------------------------------

std::string& EntryModel::textRef(EntryField field) {
    // Tempo, Track and Item have strings of their own; the other six texts are members of entry_.
    // Typing therefore edits the item record directly, and loading a record into entry_ changes
    // what the fields show.
    switch (field) {
        case EntryField::Tempo: return tempoText_;
        case EntryField::Track: return trackText_;
        case EntryField::Item: return itemText_;
        case EntryField::Measure: return entry_.bar;
        case EntryField::Note: return entry_.noteName;
        case EntryField::Octave: return entry_.octave;
        case EntryField::NoteValue: return entry_.noteValue;
        case EntryField::Adjustment: return entry_.adjustment;
        case EntryField::Dynamics: return entry_.dynamics;
        case EntryField::Accept:
        case EntryField::None: break;
    }
    // Accept and None have no text. They get an emptied scratch string, so a write through the
    // reference cannot reach a real field.
    scratch_.clear();
    return scratch_;
}

const std::string& EntryModel::text(EntryField field) const {
    static const std::string kNoText;
    if (!IsTextField(field)) return kNoText;
    // Casting const away changes nothing here: the test above lets only text fields through, and
    // textRef modifies the model only for the others.
    return const_cast<EntryModel*>(this)->textRef(field);
}

bool EntryModel::fieldEnabled(EntryField field) const {
    if (IsTextField(field)) return enabled_[FieldIndex(field)];
    // The Accept button follows buttonsEnabled, and None is never enabled.
    return field == EntryField::Accept && buttonsEnabled();
}

const std::string& EntryModel::labelCaption(EntryLabel label) const { return captions_[LabelIndex(label)]; }
bool EntryModel::labelEnabled(EntryLabel label) const { return labelEnabled_[LabelIndex(label)]; }

bool EntryModel::menuVisible(MenuHeading heading) const {
    return heading == MenuHeading::Help || mode_ == EntryMode::Menu;
}

void EntryModel::SetHint(const std::string& text) {
    hintLine_ = text;
    ui_.SetHintLine(text);
    ++revision_;
}

void EntryModel::SetKey(const std::string& text) {
    keyLine_ = text;
    ui_.SetKeyLine(text);
    ++revision_;
}

int EntryModel::TracksInUse() const {
    // The smaller of the two counts keeps loops and track checks inside the allocated tables even
    // when the settings name more tracks.
    return std::min<int>(piece_.settings.numberOfTracks, piece_.AllocatedTracks());
}

void EntryModel::RefreshTrackCounts() {
    for (int t = 1; t <= TracksInUse(); ++t) ui_.ShowTrackCount(t, NumberText(piece_.itemCount[t]));
}

// ---- Modes and menus ------------------------------------------------------------

void EntryModel::EnterInputMode() {
    piece_.currentOperation = kEditNotesOperation;
    piece_.preparedFlag.clear();
    noteKeyPresses_ = 0;
    exiting_ = false;
    backwardMove_ = false;
    redirectPending_ = false;

    mode_ = EntryMode::Input;
    EnableDependents();
    SetHint("");
    SetKey(kInputModeKeyLine);

    RefreshTrackCounts();
    // Each pointer goes to the free place after the last item: a track with 12 items starts at 13,
    // ready for a new one.
    for (int t = 1; t <= TracksInUse(); ++t) piece_.itemPointer[t] = static_cast<int16_t>(piece_.itemCount[t] + 1);

    tempoText_ = piece_.settings.tempo;
    // This is the text LeaveTempo puts back when the typed tempo is refused.
    lastValidTempo_ = tempoText_;
    ++revision_;
    SetFocus(EntryField::Tempo);
}

void EntryModel::TitleOpened(bool newTitle) {
    // Nothing of the previous title's screen state carries over.
    files_.CloseAll();
    last_ = LastAccepted{};
    insertionCount_ = 0;
    insertionNext_ = 0;
    measureBackground_ = MeasureBackground::Normal;
    currentBar_ = 0;
    // A refused Track or Item entry falls back to these, so a number from the previous title must
    // not survive here.
    lastValidTrack_ = "1";
    lastValidItem_ = "1";
    for (int i = 0; i < 4; ++i) captions_[i] = kDefaultCaptions[i];
    entry_ = ItemRecord{};
    itemText_.clear();
    trackText_.clear();
    // Opening a title stores its items track by track and may leave any
    // track current; entry starts on track 1 until a track is chosen.
    piece_.currentTrack = 1;
    EnterInputMode();
    if (newTitle) trackText_ = "1";
    ++revision_;
}

void EntryModel::ExitToMenu() {
    mode_ = EntryMode::Menu;
    // Six of these texts belong to entry_, so this empties the pending item as well. Nothing is
    // stored on the way out.
    for (int i = 0; i < kEntryFieldCount; ++i) textRef(static_cast<EntryField>(i)).clear();
    // While this is set LeaveField and Accept do nothing, so a field that loses the focus after
    // the exit is not checked against its emptied text.
    exiting_ = true;
    redirectPending_ = false;
    focus_ = EntryField::None;
    ++focusSerial_;
    SetHint("");
    SetKey(kMenuModeKeyLine);
}

MenuHeadingResult EntryModel::MenuHeadingChosen(MenuHeading heading) {
    MenuHeadingResult result;
    // Edit and Play need an open title. The refusal returns before the table heading or the exit
    // flag is touched.
    if ((heading == MenuHeading::Edit || heading == MenuHeading::Play) && !piece_.titleOpen) {
        ui_.MessageBox(kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation, MsgButtons::Ok);
        result.proceed = false;
        return result;
    }
    switch (heading) {
        case MenuHeading::File:
        case MenuHeading::Edit:
        case MenuHeading::Misc:
            tableHeading_ = kItemsEnteredHeading;
            RefreshTrackCounts();
            result.clearTimeElapsed = true;
            exiting_ = false;
            if (heading == MenuHeading::File) SetHint("");
            break;
        case MenuHeading::Play:
            tableHeading_ = kDurationsHeading;
            exiting_ = false;
            break;
        case MenuHeading::Help: break;
    }
    ++revision_;
    return result;
}

// ---- Focus ------------------------------------------------------------------------

void EntryModel::SetFocus(EntryField field) {
    // Moves the focus without checking earlier fields; EnterChecked is the way in that does. The
    // serial number grows even when the field stays the same, so a repeated request can be told
    // from no request.
    focus_ = field;
    ++focusSerial_;
    ++revision_;
    if (!IsTextField(field)) {
        if (field == EntryField::Accept) backwardMove_ = false;
        return;
    }
    // Coming back to Measure or Note opens the fields that a word such as R or TEMPO had disabled,
    // because the note may now be changed.
    if ((field == EntryField::Measure || field == EntryField::Note) && dependentDisabled_) EnableDependents();
    SetHint(FieldHint(field, piece_.settings.numberOfTracks));
    // Arriving at Tempo leaves the flag set. That does no harm to the Tempo check, which
    // LeaveField makes in either direction, and the next other field to get the focus clears it.
    if (field != EntryField::Tempo) backwardMove_ = false;
}

void EntryModel::Redirect(EntryField field) {
    // EnterChecked may settle on an earlier field than the one asked for. The flag is raised
    // afterwards so that MoveFocus, MoveFocusTo or EnterField drops the move that was under way.
    EnterChecked(field);
    redirectPending_ = true;
}

bool EntryModel::TrackTextValid() const {
    return ParseWhole(trackText_, 1, TracksInUse()).has_value();
}

bool EntryModel::ItemTextValid() const {
    const int count = piece_.itemCount.Get(piece_.currentTrack);
    // One past the last item is valid because that is where a new item goes: with 12 items, 1 to
    // 13 pass.
    return ParseWhole(itemText_, 1, count + 1).has_value();
}

// Track needs a valid Tempo, Item a valid Track, and Measure a valid Item. Each failure retries
// one field further back, so asking for Measure with both Item and Track invalid ends at Track, or
// at Tempo if that is invalid too. Tempo has no condition, which ends the recursion. Fields after
// Measure are entered without a check.
void EntryModel::EnterChecked(EntryField field) {
    if (mode_ != EntryMode::Input) return;
    switch (field) {
        case EntryField::Track:
            if (!ValidTempoText(tempoText_)) return EnterChecked(EntryField::Tempo);
            break;
        case EntryField::Item:
            if (!TrackTextValid()) return EnterChecked(EntryField::Track);
            break;
        case EntryField::Measure:
            if (!ItemTextValid()) return EnterChecked(EntryField::Item);
            break;
        default: break;
    }
    SetFocus(field);
}

void EntryModel::EnterField(EntryField field) {
    if (redirectPending_) {
        // The focus Qt is giving away was sent elsewhere by the leave checks.
        redirectPending_ = false;
        return;
    }
    EnterChecked(field);
}

EntryField EntryModel::NextInOrder(EntryField from, int step) const {
    int i = 0;
    while (i < kTabOrderSize && kTabOrder[i] != from) ++i;
    // A field that is not in the list, such as None, leads to Tempo.
    if (i == kTabOrderSize) return EntryField::Tempo;
    for (int n = 0; n < kTabOrderSize; ++n) {
        // Adding the size before the remainder keeps the index from going negative: from Tempo at
        // 0 with step -1, (0 - 1 + 10) % 10 is 9, which is Accept.
        i = (i + step + kTabOrderSize) % kTabOrderSize;
        if (fieldEnabled(kTabOrder[i])) return kTabOrder[i];
    }
    // Reached when every field in the ring is disabled, the starting one included; the focus then
    // stays put.
    return from;
}

void EntryModel::MoveFocus(EntryField from, int step, bool backward) {
    redirectPending_ = false;
    LeaveField(from, backward);
    // The next field is looked up only after LeaveField, because leaving Note can disable fields.
    // With "R" typed, Octave is off by now and the focus goes to Note Value.
    if (!redirectPending_) EnterChecked(NextInOrder(from, step));
    // The model's own moves are complete; no Qt focus event is pending.
    redirectPending_ = false;
}

// ---- Leaving fields -----------------------------------------------------------------

void EntryModel::LeaveField(EntryField field, bool backward) {
    redirectPending_ = false;
    if (mode_ != EntryMode::Input || exiting_) return;
    // Moving backward skips the checks so that the user can step back out of a half-filled field.
    // Tempo is the exception and is checked in both directions.
    if ((backward || backwardMove_) && field != EntryField::Tempo) return;
    switch (field) {
        case EntryField::Tempo: LeaveTempo(); break;
        case EntryField::Track: LeaveTrack(); break;
        case EntryField::Item: LeaveItem(); break;
        case EntryField::Measure:
            // Only a rough test that the text is a number; Accept applies the full bar check.
            if (!IsNumeric(entry_.bar)) Redirect(EntryField::Measure);
            break;
        case EntryField::Note:
            // Normalising has to come first, since ApplyNoteDependents compares the whole text
            // with fixed words.
            entry_.noteName = NormaliseNoteName(entry_.noteName);
            ++revision_;
            ApplyNoteDependents();
            break;
        case EntryField::NoteValue: {
            const auto first = entry_.noteValue.find_first_not_of(" \t");
            // Removes leading blanks and tabs; a text of nothing else gives npos and is erased
            // completely.
            entry_.noteValue.erase(0, first == std::string::npos ? entry_.noteValue.size() : first);
            SetHint("");
            break;
        }
        default: break;  // Octave, Duration Adjustment and Dynamics wait for Accept Item.
    }
}

void EntryModel::LeaveTempo() {
    const std::string tempo = Trim(tempoText_);
    if (!ValidTempoText(tempo)) {
        tempoText_ = lastValidTempo_;
        Redirect(EntryField::Tempo);
        return;
    }
    tempoText_ = tempo;
    lastValidTempo_ = tempo;
    ++revision_;
    // The values are compared as numbers, so "120" against "120.0" is no change and starts no
    // recalculation.
    if (NumericValue(tempo) != NumericValue(piece_.settings.tempo)) {
        piece_.settings.tempo = tempo;
        if (piece_.tablesAllocated) {
            // The tempo applies to the whole title, so all tracks are selected for recalculation.
            piece_.trackSelection = AllTracks(piece_.settings.numberOfTracks);
            ui_.SetBusy(true);
            Recalc(piece_, timing_, ui_);
            ui_.SetBusy(false);
        }
        // Recalc leaves its last track current; the screen goes on with track
        // 1, as its Track field now says.
        trackText_ = "1";
        lastValidTrack_ = "1";
        // With no usable track there is nothing to make current, and ChooseTrack would open a
        // track file for it.
        if (TracksInUse() >= 1) ChooseTrack(1);
    }
    // Runs after each accepted tempo, changed or not, and last, because Recalc and ChooseTrack
    // both work on timing_.
    StartTempoTiming(timing_, piece_);
}

void EntryModel::LeaveTrack() {
    const auto track = ParseWhole(trackText_, 1, TracksInUse());
    if (!track) {
        trackText_ = lastValidTrack_;
        Redirect(EntryField::Track);
        return;
    }
    // Writing the parsed number back replaces the typed form with the plain one, which also
    // becomes the fallback for a later refusal.
    trackText_ = NumberText(*track);
    lastValidTrack_ = trackText_;
    ChooseTrack(static_cast<int>(*track));
}

void EntryModel::ChooseTrack(int track) {
    // The track must be current before the calls below, since ShowItemNumber reads that track's
    // pointer.
    piece_.currentTrack = track;
    OpenTrackFile(piece_, files_, ui_);
    ShowItemNumber();
    entry_.bar.clear();
    entry_.noteName.clear();
    entry_.octave.clear();
    entry_.noteValue.clear();
    entry_.adjustment = "0";
    entry_.dynamics = "64";
    // Without this reset a refused field, or the proposal for the next item, would be filled with
    // values accepted on another track.
    last_ = LastAccepted{};
    // The carry starts again at zero so that nothing left from another track enters the timing of
    // the first item here.
    timing_.fractionCarry = 0;
    // An insertion run belongs to the track it was made on.
    insertionCount_ = 0;
    insertionNext_ = 0;
    ++revision_;
}

void EntryModel::LeaveItem() {
    const int t = piece_.currentTrack;
    const int count = piece_.itemCount.Get(t);
    const auto item = ParseWhole(itemText_, 1, count + 1);
    if (!item) {
        itemText_ = lastValidItem_;
        Redirect(EntryField::Item);
        return;
    }
    // The pointer moves first because both ShowItemNumber and ShowItemAtPointer read it.
    piece_.itemPointer.Set(t, static_cast<int16_t>(*item));
    ShowItemNumber();
    // Item 1 gets starting values, which remain when the track is empty. If the track has items,
    // the record loaded below takes their place. At the free place after the last item of a longer
    // track the fields keep what they held.
    if (*item == 1) {
        entry_.bar = "1";
        entry_.noteName.clear();
        entry_.octave.clear();
        entry_.noteValue.clear();
        entry_.adjustment = "0";
        entry_.dynamics = "64";
    }
    if (*item <= count) ShowItemAtPointer();
    ++revision_;
}

// ---- Dependent fields -------------------------------------------------------------

void EntryModel::DisableDependents(bool octave, bool noteValue, bool adjustment, bool dynamics, bool labelsToo) {
    // The loop uses one index for which, fields and labelEnabled_, so all of them must stay in the
    // order octave, note value, adjustment, dynamics.
    const bool which[4] = {octave, noteValue, adjustment, dynamics};
    const EntryField fields[4] = {EntryField::Octave, EntryField::NoteValue, EntryField::Adjustment,
                                  EntryField::Dynamics};
    for (int i = 0; i < 4; ++i) {
        if (!which[i]) continue;
        enabled_[FieldIndex(fields[i])] = false;
        // Without labelsToo the labels keep their normal look although their fields are closed;
        // this is the case for a rest.
        if (labelsToo) labelEnabled_[i] = false;
    }
    dependentDisabled_ = true;
    ++revision_;
}

void EntryModel::EnableDependents() {
    for (EntryField f : {EntryField::Octave, EntryField::NoteValue, EntryField::Adjustment, EntryField::Dynamics})
        enabled_[FieldIndex(f)] = true;
    std::fill(std::begin(labelEnabled_), std::end(labelEnabled_), true);
    dependentDisabled_ = false;
    ++revision_;
}

void EntryModel::SetDependentLabels(const char* noteValueCaption, const char* dynamicsCaption) {
    captions_[LabelIndex(EntryLabel::NoteValue)] = noteValueCaption;
    captions_[LabelIndex(EntryLabel::Dynamics)] = dynamicsCaption;
    ++revision_;
}

void EntryModel::ApplyNoteDependents() {
    const std::string& name = entry_.noteName;
    // The two captions always follow the Note text, so that a TEMPO or LOCAT
    // typed over does not leave its captions behind.
    if (name == "TEMPO")
        SetDependentLabels("Beat Value", "Beats per Minute");
    else if (name == "LOCAT")
        SetDependentLabels(kDefaultCaptions[1], "Location");
    else
        SetDependentLabels(kDefaultCaptions[1], kDefaultCaptions[3]);

    // A rest keeps Note Value and Adjustment. The pedal words and END need no further field, TEMPO
    // uses Note Value and Dynamics under other captions, and LOCAT only Dynamics. An ordinary note
    // matches no branch and leaves the flags alone; SetFocus has already reopened the fields on
    // entry to Note.
    if (name == "R") {
        DisableDependents(true, false, false, true, false);
    } else if (name == "END" || name == "SUSON" || name == "SUSOF" || name == "SOFON" || name == "SOFOF") {
        DisableDependents(true, true, true, true, true);
        SetFocus(EntryField::Accept);
        // The focus is already on Accept, so the flag keeps MoveFocus from going on to the next
        // field in the order.
        redirectPending_ = true;
    } else if (name == "TEMPO") {
        DisableDependents(true, false, true, false, true);
    } else if (name == "LOCAT") {
        DisableDependents(true, true, true, false, true);
    }
}

// ---- Keys and typing --------------------------------------------------------------

KeyResult EntryModel::Key(EntryKey key, EntryField field, bool modifierHeld) {
    redirectPending_ = false;
    if (mode_ != EntryMode::Input) return KeyResult::Ignored;

    // Hooks are optional. This runs one if it is set and returns whether it did, which the callers
    // turn into Handled or NotAvailable.
    auto run = [&](auto& hook) -> bool {
        if (!hook) return false;
        hook(*this);
        return true;
    };

    switch (key) {
        case EntryKey::Enter:
            // An Enter never reaches a field as a character.
            if (modifierHeld) return KeyResult::Handled;
            if (field == EntryField::Accept) {
                Accept();
                return KeyResult::Handled;
            }
            MoveFocus(field, +1, false);
            return KeyResult::Handled;
        case EntryKey::Tab: MoveFocus(field, +1, false); return KeyResult::Handled;
        case EntryKey::Up:
            if (modifierHeld) return KeyResult::Ignored;
            backwardMove_ = true;
            MoveFocus(field, -1, true);
            return KeyResult::Handled;
        case EntryKey::ShiftTab:
            backwardMove_ = true;
            MoveFocus(field, -1, true);
            return KeyResult::Handled;
        case EntryKey::F12:
            if (modifierHeld) return KeyResult::Ignored;
            // Accepts from whichever field has the focus, without the leave checks; Accept trims
            // and checks the item fields itself.
            Accept();
            return KeyResult::Handled;
        case EntryKey::AltI: Accept(); return KeyResult::Handled;
        case EntryKey::Esc:
        case EntryKey::AltX: ExitToMenu(); return KeyResult::Handled;
        default: break;
    }

    if (modifierHeld) return KeyResult::Ignored;
    switch (field) {
        case EntryField::Item:
            switch (key) {
                case EntryKey::F9: return run(hooks.findBar) ? KeyResult::Handled : KeyResult::NotAvailable;
                case EntryKey::F4: return run(hooks.nextTempo) ? KeyResult::Handled : KeyResult::NotAvailable;
                case EntryKey::F5: return run(hooks.nextLocation) ? KeyResult::Handled : KeyResult::NotAvailable;
                default: return KeyResult::Ignored;
            }
        case EntryField::Measure:
            switch (key) {
                case EntryKey::Home: {
                    const double bar = NumericValue(entry_.bar) + 1;
                    entry_.bar = PlainNumber(bar);
                    // A bar no track can hold (the bar table is 16-bit) is no current bar.
                    currentBar_ = bar >= 1 && bar <= 32767 ? static_cast<int>(bar) : 0;
                    ++revision_;
                    // Goes to Note through the same leave check as an ordinary move, so Measure
                    // must hold a number.
                    MoveFocusTo(EntryField::Measure, EntryField::Note);
                    return KeyResult::Handled;
                }
                case EntryKey::F11: {
                    if (!hooks.insertItems) return KeyResult::NotAvailable;
                    // The pointer is read before the hook runs, because the hook gets the whole
                    // model and may move it; the insertion run starts at this item.
                    const int pointer = piece_.itemPointer.Get(piece_.currentTrack);
                    const int inserted = hooks.insertItems(*this);
                    if (inserted > 0) {
                        StartInsertionRun(inserted, pointer);
                        entry_.bar.clear();
                        entry_.noteName.clear();
                        ShowItemNumber();
                    }
                    SetFocus(EntryField::Measure);
                    return KeyResult::Handled;
                }
                case EntryKey::F10:
                    if (!hooks.deleteItems) return KeyResult::NotAvailable;
                    if (hooks.deleteItems(*this)) {
                        // Deleting shifts the item numbers, so a remembered insertion run would
                        // point at the wrong items.
                        ClearInsertion();
                        ShowItemNumber();
                    }
                    SetFocus(EntryField::Measure);
                    return KeyResult::Handled;
                case EntryKey::F8:
                case EntryKey::F6:
                    if (!run(key == EntryKey::F8 ? hooks.copyItems : hooks.reviseBarNumbers))
                        return KeyResult::NotAvailable;
                    ShowItemNumber();
                    SetFocus(EntryField::Measure);
                    return KeyResult::Handled;
                default: return KeyResult::Ignored;
            }
        case EntryField::Note:
            switch (key) {
                case EntryKey::F2:
                case EntryKey::F3:
                    // Only the word is filled in here. The dependent fields are closed when Note
                    // is left, through ApplyNoteDependents.
                    entry_.noteName = key == EntryKey::F2 ? "SUSON" : "SOFON";
                    ++revision_;
                    return KeyResult::Handled;
                case EntryKey::F7: {
                    if (!hooks.noteOptions) return KeyResult::NotAvailable;
                    // The dialog takes the focus as a backward move: Note is not checked.
                    backwardMove_ = true;
                    const auto keyword = hooks.noteOptions(*this);
                    // SetFocus puts up the ordinary Note hint and clears backwardMove_, so the
                    // special hint below has to be set after it.
                    SetFocus(EntryField::Note);
                    if (keyword) {
                        entry_.noteName = *keyword;
                        SetHint(kPressEnterToAccept);
                    }
                    return KeyResult::Handled;
                }
                default: return KeyResult::Ignored;
            }
        default: return KeyResult::Ignored;
    }
}

// Same sequence as MoveFocus, but with a fixed target instead of the next enabled field.
void EntryModel::MoveFocusTo(EntryField from, EntryField to) {
    redirectPending_ = false;
    LeaveField(from, false);
    if (!redirectPending_) EnterChecked(to);
    redirectPending_ = false;
}

char EntryModel::TypeCharacter(EntryField field, char typed) {
    // The character functions need a value that is not negative. Bytes from 128 up are returned
    // unchanged, so characters of several bytes are not damaged.
    const unsigned char c = static_cast<unsigned char>(typed);
    if (field == EntryField::Note) {
        ++noteKeyPresses_;
        // A b typed as the second key is a flat and stays small: "eb" becomes "Eb", while a first
        // "b" becomes the note "B". The count is of key presses, restarted by Accept and
        // EnterInputMode.
        if (noteKeyPresses_ == 2 && (typed == 'b' || typed == 'B')) return 'b';
        return c < 128 ? static_cast<char>(std::toupper(c)) : typed;
    }
    if (field == EntryField::NoteValue) return c < 128 ? static_cast<char>(std::tolower(c)) : typed;
    return typed;
}

void EntryModel::SetText(EntryField field, std::string text) {
    if (!IsTextField(field)) return;
    textRef(field) = std::move(text);
    ++revision_;
}

// ---- For the editing operations ---------------------------------------------------

void EntryModel::ShowItemNumber() {
    // The number shown is also the fallback that LeaveItem restores after a refused entry.
    itemText_ = NumberText(piece_.itemPointer.Get(piece_.currentTrack));
    lastValidItem_ = itemText_;
    ++revision_;
}

bool EntryModel::ShowItemAtPointer() {
    const bool ok = LoadItem(piece_, files_, ui_, entry_);
    ++revision_;
    return ok;
}

void EntryModel::StartInsertionRun(int count, int firstItem) {
    insertionCount_ = count;
    insertionNext_ = firstItem;
    ++revision_;
}

// ---- Accept Item ------------------------------------------------------------------

AcceptResult EntryModel::RefuseField(EntryField field, const std::string& restored) {
    // The restored text replaces the refused one and the focus goes to that field, so the user can
    // correct it and accept again.
    textRef(field) = restored;
    SetFocus(field);
    return AcceptResult::Refused;
}

AcceptResult EntryModel::Accept() {
    if (mode_ != EntryMode::Input || exiting_) return AcceptResult::Skipped;
    redirectPending_ = false;
    // Set before any check, so an attempt that is refused further down leaves it set too.
    piece_.recalcMayBeNeeded = true;

    // 1.
    if (dependentDisabled_) EnableDependents();
    noteKeyPresses_ = 0;

    const int t = piece_.currentTrack;
    // Checked before the tables are read below, whose positions depend on a valid track.
    if (!piece_.tablesAllocated || t < 1 || t > TracksInUse()) return AcceptResult::Skipped;
    const int p = piece_.itemPointer.Get(t);

    for (EntryField f : {EntryField::Measure, EntryField::Octave, EntryField::NoteValue, EntryField::Adjustment,
                         EntryField::Dynamics})
        textRef(f) = Trim(textRef(f));
    ++revision_;

    // 2. Measure.
    if (!CheckBar(entry_.bar, CheckMode::AcceptItem)) return RefuseField(EntryField::Measure, last_.measure);
    // Remembered at once, so the bar is kept as the last accepted one even if a later field is
    // refused.
    last_.measure = entry_.bar;

    // 3. Note, and the pedal words off their tracks.
    entry_.noteName = NormaliseNoteName(entry_.noteName);
    const NoteClass cls = ClassifyNoteName(entry_.noteName, t, PedalCheck::Check);
    if (cls.pedalRefusal) {
        ShowPedalRefusal(ui_, *cls.pedalRefusal);
        // A pedal word on the wrong track empties the field; other refused names bring back the
        // last accepted note.
        return RefuseField(EntryField::Note, "");
    }

    if (cls.kind == NoteKind::End) {
        // 8. The adjustment is read for END too; 9: its dynamics are not.
        if (!ParseAdjustment(entry_.adjustment)) return RefuseField(EntryField::Adjustment, "0");
        return AcceptEnd(p);
    }

    // 4. Keyword fill-in; 5 and 6: anything else must be a note name.
    ApplyKeywordFields(cls.kind, entry_);
    if (cls.kind == NoteKind::Refused) return RefuseField(EntryField::Note, last_.note);

    // 6 to 9 and the timing, by the computation Recalc uses.
    const TimingState before = timing_;
    // The copy taken above lets undo put the timing state back if the item passes this computation
    // but cannot be stored.
    const auto computed = ComputeItem(entry_, t, timing_, piece_, CheckMode::AcceptItem);
    const bool isNote = cls.kind == NoteKind::Note;
    const bool noteValueExamined = isNote || cls.kind == NoteKind::Rest || cls.kind == NoteKind::Tempo;
    // The fields before a failing one have passed and become last accepted values.
    auto acceptedUpTo = [&](ItemField failed) {
        // Relies on ItemField being numbered in the order of the checks. For a note that fails at
        // its note value, the name and octave are remembered, while the note value and dynamics
        // are not.
        const int upTo = static_cast<int>(failed);
        if (isNote && upTo > static_cast<int>(ItemField::Octave)) {
            last_.note = entry_.noteName;
            last_.octave = entry_.octave;
        }
        // Rests and TEMPO also have their note value examined, so it is remembered for them; their
        // name and dynamics are not.
        if (noteValueExamined && upTo > static_cast<int>(ItemField::NoteValue)) last_.noteValue = entry_.noteValue;
        if (isNote && upTo > static_cast<int>(ItemField::Dynamics)) last_.dynamics = entry_.dynamics;
    };
    if (!computed) {
        const ItemField failed = computed.error().field;
        acceptedUpTo(failed);
        switch (failed) {
            case ItemField::Bar: return RefuseField(EntryField::Measure, last_.measure);
            case ItemField::NoteName: return RefuseField(EntryField::Note, last_.note);
            case ItemField::Octave: return RefuseField(EntryField::Octave, last_.octave);
            case ItemField::NoteValue: return RefuseField(EntryField::NoteValue, last_.noteValue);
            // No last adjustment is kept, so a refused one goes back to "0".
            case ItemField::Adjustment: return RefuseField(EntryField::Adjustment, "0");
            case ItemField::Dynamics: return RefuseField(EntryField::Dynamics, last_.dynamics);
        }
        return AcceptResult::Refused;
    }
    // Past the last check: every field counts as accepted.
    acceptedUpTo(static_cast<ItemField>(static_cast<int>(ItemField::Dynamics) + 1));

    // 11. Captions back after TEMPO and LOCAT.
    if (cls.kind == NoteKind::Tempo) SetDependentLabels(kDefaultCaptions[1], kDefaultCaptions[3]);
    // The Note Value caption is handed back as it stands; only the Dynamics caption changes.
    if (cls.kind == NoteKind::Locat) SetDependentLabels(captions_[LabelIndex(EntryLabel::NoteValue)].c_str(),
                                                        kDefaultCaptions[3]);

    // 12. The timing first: a full track refuses the item before its record
    // overwrites the end marker in the track file.
    const int16_t oldPitch = piece_.pitchCode.Get(t, p);
    const int32_t oldDuration = piece_.duration.Get(t, p);
    const int16_t oldVelocity = piece_.velocity.Get(t, p);
    const int16_t oldBar = piece_.barNumber.Get(t, p);
    // Puts back the four table entries at p, the item pointer and the timing state. It does not
    // touch the track file.
    auto undo = [&] {
        piece_.pitchCode.Set(t, p, oldPitch);
        piece_.duration.Set(t, p, oldDuration);
        piece_.velocity.Set(t, p, oldVelocity);
        piece_.barNumber.Set(t, p, oldBar);
        piece_.itemPointer.Set(t, static_cast<int16_t>(p));
        timing_ = before;
    };
    StoreTiming(piece_, ui_, *computed);
    if (piece_.capacityReached) {
        // The flag is how StoreTiming reports a full track. It is consumed here so that a later
        // Accept does not read it as its own result.
        piece_.capacityReached = false;
        undo();
        ui_.SetBusy(false);
        return AcceptResult::TrackFull;
    }
    // Makes sure that StoreItem works at p, wherever the pointer stood after StoreTiming.
    piece_.itemPointer.Set(t, static_cast<int16_t>(p));
    // The tables already hold the new timing, so a failed write has to undo them or they would
    // disagree with the track file.
    if (!StoreItem(piece_, files_, ui_, entry_)) {
        undo();
        return AcceptResult::Failed;
    }
    piece_.itemPointer.Set(t, static_cast<int16_t>(p + 1));

    // 13.
    ShowItemNumber();
    // True only when the item was added at the end. With 12 items, p = 13 gives 14 > 13, so the
    // count becomes 13 and the end marker is written again; replacing item 5 leaves both alone.
    if (p + 1 > piece_.itemCount[t] + 1) {
        piece_.itemCount[t] = static_cast<int16_t>(p);
        const bool marked = WriteEndMarker(piece_, files_, ui_);
        ui_.ShowTrackCount(t, NumberText(piece_.itemCount[t]));
        // At this point the item itself is stored and counted; the failure concerns the marker
        // alone.
        if (!marked) return AcceptResult::Failed;
    }

    // 14.
    PrepareNextItem(p, cls.kind);
    return AcceptResult::Stored;
}

AcceptResult EntryModel::AcceptEnd(int pointer) {
    const int t = piece_.currentTrack;
    // The track now ends just before the pointer: END accepted at item 5 of 12 leaves a count of
    // 4.
    piece_.itemCount[t] = static_cast<int16_t>(pointer - 1);
    if (!WriteEndMarker(piece_, files_, ui_)) return AcceptResult::Failed;
    // A negative track count would turn into a huge size in the cast, so it is raised to 0 first.
    std::string selection(static_cast<size_t>(std::max<int>(piece_.settings.numberOfTracks, 0)), '0');
    // Selects this track alone; the test keeps the index inside a string that may be shorter than
    // the track number.
    if (t <= static_cast<int>(selection.size())) selection[static_cast<size_t>(t - 1)] = '1';
    piece_.trackSelection = selection;
    ui_.SetBusy(true);
    Recalc(piece_, timing_, ui_);
    ui_.SetBusy(false);
    // Recalc can leave another track current, so the edited one is restored before entry goes on.
    piece_.currentTrack = t;
    SetFocus(EntryField::Measure);
    return AcceptResult::Ended;
}

void EntryModel::PrepareNextItem(int acceptedPointer, NoteKind kind) {
    const int t = piece_.currentTrack;
    // Accept has already advanced the pointer, so this is the item after the accepted one. If it
    // exists, its record is shown for editing; otherwise a new item is proposed below.
    const int pointer = piece_.itemPointer.Get(t);
    if (pointer <= piece_.itemCount.Get(t)) {
        // Counts down a run of inserted items. Three items inserted at 5: accepting 5 leaves 2
        // with 6 expected, accepting 6 leaves 1 with 7 expected, both yellow, and accepting 7
        // finds a count of 1 and turns white. Accepting an item out of turn also gives white but
        // keeps the run.
        if (insertionCount_ <= 1) {
            measureBackground_ = MeasureBackground::White;
        } else if (acceptedPointer == insertionNext_) {
            --insertionCount_;
            ++insertionNext_;
            measureBackground_ = MeasureBackground::Yellow;
        } else {
            measureBackground_ = MeasureBackground::White;
        }
        ShowItemAtPointer();
        SetFocus(EntryField::Measure);
        return;
    }
    // After a pedal word at the end of the track a rest is proposed, with the focus on Note so
    // that it can be typed over.
    if (IsPedalKind(kind)) {
        entry_.noteName = "R";
        entry_.octave = "0";
        entry_.dynamics = "0";
        ++revision_;
        SetFocus(EntryField::Note);
        return;
    }
    // After a note or a rest the last accepted values are proposed again. A rest changes only the
    // remembered note value, so the name, octave and dynamics still come from the last note. After
    // TEMPO and LOCAT the fields stay as they are.
    if (kind != NoteKind::Tempo && kind != NoteKind::Locat) {
        entry_.noteName = last_.note;
        entry_.octave = last_.octave;
        entry_.noteValue = last_.noteValue;
        entry_.dynamics = last_.dynamics;
        entry_.adjustment = "0";
        ++revision_;
    }
    SetFocus(EntryField::Measure);
}

}  // namespace keyloom
