#pragma once
// Recalc: re-reads the item records of the selected tracks from their track
// files and rebuilds their rows of the timing table. ComputeItem is the one
// computation of an item's timing, used by Recalc for every stored record and
// by the Accept Item step of the entry screen for the item being accepted.
// Also the recalc-needed warning and the per-track totals.
#include <expected>
#include <string>

#include "model/Piece.h"
#include "notation/Notation.h"
#include "notation/TimingState.h"
#include "shell/UiPort.h"

namespace keyloom {

// The field of an item record whose check failed.
enum class ItemField { Bar, NoteName, Octave, NoteValue, Adjustment, Dynamics };

struct ItemFailure {
    ItemField field = ItemField::NoteName;
    // Set when the note name was a pedal word off its track (Accept Item only);
    // the caller shows it with ShowPedalRefusal and empties the Note field.
    const PedalRefusal* pedalRefusal = nullptr;
};

// Computes the item `record` at piece.itemPointer(track) of `track`, from the
// timing state left by the items before it.
//
// CheckMode::Recalc: the bar is not checked (its numeric value is taken), the
// note name is only trimmed and the pedal words are taken on any track, the
// octave is taken by its numeric value, and the dynamics must be all digits.
// CheckMode::AcceptItem: the checks of Accept Item, in its order (bar, note
// name with the pedal tracks, octave, note value, adjustment, dynamics); the
// note name is normalised and the fields that a keyword forces are applied
// before the checks (the caller applies them to its own record with
// ApplyKeywordFields before storing it).
//
// A TEMPO item sets tempoBeatDenominator and ticksPerBeat from its beat value
// and speed; beatDivisor becomes its beat in Recalc and 4 again on Accept
// Item. The timing state (fraction carry, TEMPO timing, itemTicks,
// adjustmentValue) is changed only when the item is accepted. END is not an
// item: callers handle it first, and ComputeItem refuses it as a note name.
std::expected<ComputedItem, ItemFailure> ComputeItem(const ItemRecord& record, int track, TimingState& state,
                                                     const Piece& piece, CheckMode mode);

// 60 / tempo x tempoAdjustment: the ticks of a quarter note at the title's
// tempo. A tempo that is 0, negative or not a number (a damaged settings
// file) counts as 60.
double TicksPerBeatAtTempo(const Piece& piece);

// The timing at the start of a recalculated track and when the Tempo field is
// left with a valid value: ticksPerBeat at the title's tempo, beatDivisor 4.
void StartTempoTiming(TimingState& state, const Piece& piece);

// The data error message of an item: "Error in data on Track 3, Item 12".
std::string DataErrorText(int track, int item);
inline constexpr const char* kDataErrorTitle = "Data Error";
inline constexpr const char* kSelectMenuItemText = "Select a menu item";

// Recomputes the tracks whose character of piece.trackSelection is "1",
// reading their records from the track files of the open title. The caller
// shows the progress text and the hourglass; Recalc restores the normal
// pointer when it stops (data error, full track, failure) and, when the
// current operation is "mnuFilRecalc", in its closing step, which also clears
// recalcMayBeNeeded. A missing or empty track file gives a track without
// items. Returns whether every selected track was completed.
bool Recalc(Piece& piece, TimingState& state, UiPort& ui);

// The warning shown by playing and export while recalcMayBeNeeded is set.
inline constexpr const char* kRecalcNeededText = "A Recalc may have to be run at this time";
inline constexpr const char* kRecalcNeededTitle = "Select File and Recalc";
// Shows the warning (information icon, OK) when recalcMayBeNeeded is set;
// returns whether it was shown. The caller goes on either way.
bool WarnIfRecalcNeeded(const Piece& piece, UiPort& ui);

// The sum of duration over the items 1 to itemCount(t) of track t whose
// pitchCode is at most 127 (notes and rests). 64 bits: a long track of long
// items can exceed 32 bits.
long long TrackTotal(const Piece& piece, int t);
// trackTotal(t) = TrackTotal(piece, t) for every track (kept within 32 bits).
void ComputeTrackTotals(Piece& piece);

}  // namespace keyloom
