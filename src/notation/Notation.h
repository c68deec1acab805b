#pragma once
// The item notation: note names, octaves, note values with dots, tuplets and
// ties, TEMPO beat values, duration adjustments and dynamics; the rules by
// which each typed or stored text is accepted or refused, and the conversion
// of a note value into ticks (or beats) by MeasureNoteValue.
//
// The same rules serve the Accept Item step of the entry screen and Recalc;
// where they differ the functions take a CheckMode. None of these functions
// shows anything; ShowPedalRefusal shows the one message the rules quote.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/Piece.h"
#include "notation/TimingState.h"
#include "shell/UiPort.h"

namespace keyloom {

// Note-name tables indexed by the semitone index 1 (C) to 12 (B); entry 0 is empty.
inline constexpr std::array<std::string_view, 13> sharpNames = {
    "", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
inline constexpr std::array<std::string_view, 13> flatNames = {
    "", "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};

// Note-value letters, whole note to sixty-fourth; letter k (1 to 7) is
// 1 / valueDenominators[k] of a whole note.
inline constexpr std::string_view valueLetters = "whqestz";

// 1 for the first letter and twice the previous one for each following letter;
// entry 0 is unused and zero.
constexpr std::array<int, 8> BuildValueDenominators() {
    std::array<int, 8> d{};
    d[1] = 1;
    for (size_t k = 2; k < d.size(); ++k) d[k] = d[k - 1] * 2;
    return d;
}
inline constexpr std::array<int, 8> valueDenominators = BuildValueDenominators();

// The index 1 to 7 of a note-value letter, 0 for any other character.
int ValueLetterIndex(char c);

// The longest item length in ticks that a note value and an adjustment may give.
inline constexpr double kMaxItemTicks = 99999999;

// Where the checks differ: the Accept Item step of the entry screen, or Recalc
// re-reading a stored record.
enum class CheckMode { AcceptItem, Recalc };

// ---- Note name ---------------------------------------------------------

// Surrounding blanks removed, letters in capitals, and a two-character text
// whose second character is "B" gets a small "b" ("EB" -> "Eb", "bb" -> "Bb").
std::string NormaliseNoteName(std::string_view text);

enum class NoteKind { Note, Rest, SusOn, SusOff, SofOn, SofOff, Tempo, Locat, End, Refused };

// The message shown when a pedal word is typed on the wrong track.
struct PedalRefusal {
    const char* text;
    const char* title;
    MsgIcon icon;
    MsgButtons buttons;
};
inline constexpr PedalRefusal kSustainPedalRefusal{"Sustaining pedal must go on Track 16", "Sustaining Pedal",
                                                   MsgIcon::None, MsgButtons::Ok};
inline constexpr PedalRefusal kSoftPedalRefusal{"Soft pedal must go on Track 15", "Soft Pedal", MsgIcon::None,
                                                MsgButtons::Ok};
inline constexpr int kSoftPedalTrack = 15;
inline constexpr int kSustainPedalTrack = 16;

// Whether the pedal words are refused off their tracks (Accept Item) or not (Recalc).
enum class PedalCheck { Check, Skip };

struct NoteClass {
    NoteKind kind = NoteKind::Refused;
    int semitone = 0;                            // 1 to 12 for a note, else 0
    const PedalRefusal* pedalRefusal = nullptr;  // set when refused as a pedal word off its track
};

// Classifies an already normalised (or trimmed) note name on `track`:
// pedal words off their tracks, then the keywords, then any other
// five-character text (refused), then the note names of the two tables.
NoteClass ClassifyNoteName(std::string_view name, int track, PedalCheck check = PedalCheck::Check);

// Shows a pedal refusal (its text, title, icon and buttons).
void ShowPedalRefusal(UiPort& ui, const PedalRefusal& refusal);

// ---- Octave, pitch code, keywords --------------------------------------

// The octave of a note: after surrounding blanks, one digit "0" to "8".
std::optional<int> CheckOctave(std::string_view text);

// (octave + 1) x 12 + (semitone - 1): 12 for C in octave 0, 60 for middle C, 119 for B8.
constexpr int PitchCode(int semitone, int octave) { return (octave + 1) * 12 + (semitone - 1); }

// A keyword of the note-name field, its timing-table values and the fields
// that Accept Item forces for it.
struct KeywordEntry {
    std::string_view name;
    NoteKind kind;
    int pitchCode;              // -1 for END: not stored
    int velocity;               // the fixed velocity; unused when velocityFromDynamics
    bool velocityFromDynamics;  // TEMPO (the speed) and LOCAT (the location number)
    bool forceOctave;           // octave "0"
    bool forceNoteValue;        // note value empty
    bool forceAdjustment;       // adjustment "0"
    bool forceDynamics;         // dynamics "0"
};
inline constexpr std::array<KeywordEntry, 8> keywordTable = {{
    {"R", NoteKind::Rest, kPitchRest, 0, false, true, false, false, true},
    {"SUSON", NoteKind::SusOn, kPitchSustain, 127, false, true, true, true, true},
    {"SUSOF", NoteKind::SusOff, kPitchSustain, 0, false, true, true, true, true},
    {"SOFON", NoteKind::SofOn, kPitchSoft, 127, false, true, true, true, true},
    {"SOFOF", NoteKind::SofOff, kPitchSoft, 0, false, true, true, true, true},
    {"TEMPO", NoteKind::Tempo, kPitchTempo, 0, true, true, false, true, false},
    {"LOCAT", NoteKind::Locat, kPitchLocation, 0, true, true, true, true, false},
    {"END", NoteKind::End, -1, 0, false, false, false, false, false},
}};

// The keyword entry of a kind (nullptr for notes and refused texts).
const KeywordEntry* FindKeyword(NoteKind kind);

// Puts the fields forced by the keyword table into `record` (nothing for notes, END).
void ApplyKeywordFields(NoteKind kind, ItemRecord& record);

// True for the four pedal words.
bool IsPedalKind(NoteKind kind);

// ---- Note values ---------------------------------------------------------

// A note value of a note or rest, after surrounding blanks: at most 10
// characters, empty (length 0) or one or more groups of a letter, up to three
// dots and a tuplet number (first digit not "0", at most 32767).
bool IsValidNoteValue(std::string_view text);

// A TEMPO beat value, after surrounding blanks: one letter, alone or with one ".".
struct BeatValue {
    int letterIndex = 0;  // 1 to 7
    bool dotted = false;
};
std::optional<BeatValue> CheckBeatValue(std::string_view text);

// The callers of MeasureNoteValue: Accept Item and Recalc measure ticks
// (timing mode), the beat-range and adjustment dialogs count beats.
enum class CallerTag { btnAccept, mnuFilRecalc, StitRtn, mnuEdtAdjustment };
std::optional<CallerTag> CallerTagFromName(std::string_view name);
bool IsTimingMode(CallerTag tag);

// Scans `text` group by group. Timing mode adds each group's whole ticks to
// state.itemTicks, carrying the dropped fractions in state.fractionCarry;
// beat-count mode adds each group's length in beats of beatCountDivisor to
// state.beatCount. An invalid text (a bad group, or more than 99999999 ticks in
// timing mode) is replaced by "error"; the groups before the failing one have
// been added. The text is not trimmed. Returns whether the text was valid.
bool MeasureNoteValue(std::string& text, CallerTag tag, TimingState& state);

// ---- Duration adjustment --------------------------------------------------

enum class AdjustmentForm { None, Number, DashRun };
struct Adjustment {
    AdjustmentForm form = AdjustmentForm::None;
    double number = 0;  // the number form, -999 to 9999
    int dashes = 0;     // the dash form: 0 (empty text) to 4
};

// Reads an adjustment text (after surrounding blanks): "0"; a number from -999
// to 9999; or a run of up to four "-" ("-", texts beginning with "--", and the
// empty text). At most four characters, the stored width.
std::optional<Adjustment> ParseAdjustment(std::string_view text);

// Applies an adjustment to state.itemTicks for the item at `position` of
// `track` and sets state.adjustmentValue. A number adds number x
// adjustmentFactor ticks; refused when the length then exceeds 99999999 or is
// negative. A dash run subtracts the stored durations of the items just before
// `position`; refused when it reaches before the first item of the track or
// the length then is 0 or less.
bool ApplyAdjustment(const Adjustment& adjustment, const Piece& piece, int track, int position,
                     TimingState& state);

// ---- Dynamics and bar --------------------------------------------------------

// The velocity an item gets from its dynamics text (after surrounding blanks):
// the digit check (Accept Item: numeric; Recalc: every character a digit, the
// empty text passes), then rests and pedal words keep their fixed velocity,
// TEMPO and LOCAT take 1 to 999, notes 1 to 127. END is not examined (0).
// On Accept Item a text wider than the stored field (3) is refused.
std::optional<int> CheckDynamics(NoteKind kind, std::string_view text, CheckMode mode);

// The bar number: Accept Item wants a numeric text from 1 to 9999 (at most 4
// characters, the stored width); Recalc takes
// the numeric value of whatever is stored (kept within 16 bits).
std::optional<int> CheckBar(std::string_view text, CheckMode mode);

}  // namespace keyloom
