/*
 * Checks and interprets the texts of an item: it classifies note names, measures note values in
 * ticks or beats, and turns octave, adjustment, dynamics and bar texts into numbers. ScanGroup is
 * the one parser for note values, used both to validate and to measure them. When timing,
 * MeasureNoteValue adds the length to the itemTicks of a TimingState, and ApplyAdjustment expects
 * that length there and corrects it. Bad input comes back as nullopt, false or a refusal in the
 * result, and showing a message is left to the caller.
 */
#include "notation/Notation.h"

#include <cmath>
#include <limits>

#include "shell/Text.h"

namespace keyloom {

namespace {

constexpr int kMaxTuplet = 32767;  // the tuplet number is a signed 16-bit value

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one group of a note value starting at `pos` (which must be inside the
// text). The group's length is expressed in units of `base` per letter value:
// base is beatDivisor / D (timing) or beatCountDivisor / D (beat count), so
// the caller passes the numerator and the denominator is applied here.
// Returns false when no valid group starts at `pos`; otherwise moves `pos`
// past the group and sets `value`.
bool ScanGroup(std::string_view text, size_t& pos, double numerator, double& value) {
    // The index counts from 1, so 0 is free to mean that the character is no value letter.
    const int k = ValueLetterIndex(text[pos]);
    if (k == 0) return false;
    const double base = numerator / valueDenominators[static_cast<size_t>(k)];
    double tuplet = 1, dot1 = 0, dot2 = 0, dot3 = 0;
    ++pos;
    // Each dot adds half of what the one before it added, up to three dots: a base of 1 grows to
    // 1.5, 1.75 and 1.875.
    if (pos < text.size() && text[pos] == '.') {
        dot1 = base * 0.5;
        ++pos;
    }
    if (dot1 != 0 && pos < text.size() && text[pos] == '.') {
        dot2 = dot1 / 2;
        ++pos;
    }
    if (dot2 != 0 && pos < text.size() && text[pos] == '.') {
        dot3 = dot2 / 2;
        ++pos;
    }
    // The longest run of digits; one starting with "0" is no tuplet number and
    // leaves the position where it is (the "0" then fails as a group start).
    if (pos < text.size() && IsDigit(text[pos]) && text[pos] != '0') {
        long number = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            // The limit is tested after each digit, so the number is at most 32767 before the next
            // multiplication and cannot overflow a long. On this refusal pos has already moved and
            // value is not set, so callers must stop.
            number = number * 10 + (text[pos] - '0');
            // Refused rather than overflowing the 16-bit tuplet number.
            if (number > kMaxTuplet) return false;
            ++pos;
        }
        tuplet = static_cast<double>(number);
    }
    // The tuplet number divides the dotted length, not just the base: base 1 with one dot and the
    // number 3 gives 1.5 / 3 = 0.5.
    value = (base + dot1 + dot2 + dot3) / tuplet;
    return true;
}

const KeywordEntry* FindKeywordByName(std::string_view name) {
    for (const auto& entry : keywordTable)
        if (entry.name == name) return &entry;
    return nullptr;
}

// True for an empty text as well, since there is no character to object to.
bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

}  // namespace

int ValueLetterIndex(char c) {
    const size_t i = valueLetters.find(c);
    return (c == '\0' || i == std::string_view::npos) ? 0 : static_cast<int>(i) + 1;
}

std::string NormaliseNoteName(std::string_view text) {
    std::string name = ToUpper(Trim(text));
    // Names are compared with exact case later, and the flat sign is a small b. So "eb" becomes
    // "Eb" and "bb" becomes "Bb", while a single "b" stays the note "B".
    if (name.size() == 2 && name[1] == 'B') name[1] = 'b';
    return name;
}

// The order of the tests matters. Pedal names on the wrong track are caught first, because the
// keyword table would otherwise accept them on any track. A refusal returns with pedalRefusal set
// and the kind left at its default, so callers that ask for the pedal check must look at
// pedalRefusal.
NoteClass ClassifyNoteName(std::string_view name, int track, PedalCheck check) {
    NoteClass result;
    if (check == PedalCheck::Check) {
        if ((name == "SUSON" || name == "SUSOF") && track != kSustainPedalTrack) {
            result.pedalRefusal = &kSustainPedalRefusal;
            return result;
        }
        if ((name == "SOFON" || name == "SOFOF") && track != kSoftPedalTrack) {
            result.pedalRefusal = &kSoftPedalRefusal;
            return result;
        }
    }
    if (const KeywordEntry* keyword = FindKeywordByName(name)) {
        result.kind = keyword->kind;
        return result;
    }
    // A five-character name that is no keyword is not looked up among the notes and keeps the
    // default result.
    if (name.size() == 5) return result;
    for (int i = 1; i <= 12; ++i) {
        // Both tables are searched with the same index, so the sharp and the flat spelling of a
        // key give the same semitone, from 1 to 12.
        if (name == sharpNames[static_cast<size_t>(i)] || name == flatNames[static_cast<size_t>(i)]) {
            result.kind = NoteKind::Note;
            result.semitone = i;
            return result;
        }
    }
    return result;
}

void ShowPedalRefusal(UiPort& ui, const PedalRefusal& refusal) {
    ui.MessageBox(refusal.text, refusal.title, refusal.icon, refusal.buttons);
}

std::optional<int> CheckOctave(std::string_view text) {
    const std::string t = Trim(text);
    // Exactly one digit from 0 to 8 passes; "9", "10" and an empty text do not.
    if (t.size() != 1 || t[0] < '0' || t[0] > '8') return std::nullopt;
    return t[0] - '0';
}

const KeywordEntry* FindKeyword(NoteKind kind) {
    for (const auto& entry : keywordTable)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

void ApplyKeywordFields(NoteKind kind, ItemRecord& record) {
    const KeywordEntry* keyword = FindKeyword(kind);
    // A kind without an entry in the keyword table leaves the record as typed.
    if (!keyword) return;
    if (keyword->forceOctave) record.octave = "0";
    // The note value is emptied rather than set to "0", because a "0" cannot start a group and
    // would fail in ScanGroup.
    if (keyword->forceNoteValue) record.noteValue.clear();
    if (keyword->forceAdjustment) record.adjustment = "0";
    if (keyword->forceDynamics) record.dynamics = "0";
}

bool IsPedalKind(NoteKind kind) {
    return kind == NoteKind::SusOn || kind == NoteKind::SusOff || kind == NoteKind::SofOn ||
           kind == NoteKind::SofOff;
}

bool IsValidNoteValue(std::string_view text) {
    const std::string t = Trim(text);
    if (static_cast<int>(t.size()) > kNoteValueWidth) return false;
    size_t pos = 0;
    double value = 0;
    // Only the validity counts here, so any numerator would do. An empty text never enters the
    // loop and is valid, unlike in CheckBeatValue.
    while (pos < t.size())
        if (!ScanGroup(t, pos, 1.0, value)) return false;
    return true;
}

std::optional<BeatValue> CheckBeatValue(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 2) return std::nullopt;
    const int k = ValueLetterIndex(t[0]);
    if (k == 0) return std::nullopt;
    if (t.size() == 2 && t[1] != '.') return std::nullopt;
    // The second member tells whether a dot follows the letter; a second dot or a tuplet number
    // has been refused above.
    return BeatValue{k, t.size() == 2};
}

std::optional<CallerTag> CallerTagFromName(std::string_view name) {
    if (name == "btnAccept") return CallerTag::btnAccept;
    if (name == "mnuFilRecalc") return CallerTag::mnuFilRecalc;
    if (name == "StitRtn") return CallerTag::StitRtn;
    if (name == "mnuEdtAdjustment") return CallerTag::mnuEdtAdjustment;
    return std::nullopt;
}

bool IsTimingMode(CallerTag tag) { return tag == CallerTag::btnAccept || tag == CallerTag::mnuFilRecalc; }

// Adds the groups of a note value to the state without resetting it, so the caller sets the
// starting values. In the timing modes the sum goes to itemTicks in whole ticks, otherwise to
// beatCount with its fraction. Groups ahead of a bad one stay added, so the state is not to be
// used after a false return. The text is not trimmed here.
bool MeasureNoteValue(std::string& text, CallerTag tag, TimingState& state) {
    const bool timing = IsTimingMode(tag);
    const double numerator = timing ? state.beatDivisor : state.beatCountDivisor;
    bool valid = true;
    size_t pos = 0;
    while (pos < text.size()) {
        double value = 0;
        if (!ScanGroup(text, pos, numerator, value)) {
            valid = false;
            break;
        }
        if (timing) {
            double g = value * state.ticksPerBeat;
            const double whole = std::trunc(g);
            if (g != whole) {
                // The cut fraction is kept in the state, so that it is not lost from one group or
                // item to the next. Two groups of 10.5 ticks, starting with no carry, add 10 and
                // then 10 + 1, which makes 21 instead of 20.
                state.fractionCarry += g - whole;
                g = whole;
                if (state.fractionCarry >= 1) {
                    const double carried = std::trunc(state.fractionCarry);
                    g += carried;
                    state.fractionCarry -= carried;
                }
            }
            state.itemTicks += g;
        } else {
            state.beatCount += value;
        }
    }
    // A NaN length (from a damaged tempo) is no valid length either.
    if (valid && timing && !(state.itemTicks <= kMaxItemTicks)) valid = false;
    // Overwrites the caller's text, so a caller that still needs the typed value must keep a copy.
    if (!valid) text = "error";
    return valid;
}

std::optional<Adjustment> ParseAdjustment(std::string_view text) {
    const std::string t = Trim(text);
    if (static_cast<int>(t.size()) > kAdjustmentWidth) return std::nullopt;
    if (t == "0") return Adjustment{};
    // An empty text counts as a run of no dashes. A dash followed by something else, such as "-5",
    // is left to the number branch, while "--5" is refused in the loop.
    const bool dashRun = t.empty() || t == "-" || t.starts_with("--");
    if (dashRun) {
        for (char c : t)
            if (c != '-') return std::nullopt;
        return Adjustment{AdjustmentForm::DashRun, 0, static_cast<int>(t.size())};
    }
    if (!IsNumeric(t)) return std::nullopt;
    const double number = NumericValue(t);
    // Written as a negated range so that a NaN is refused too.
    if (!(number >= -999 && number <= 9999)) return std::nullopt;
    return Adjustment{AdjustmentForm::Number, number, 0};
}

// Works on the itemTicks that MeasureNoteValue has built up. They are changed before the result is
// tested, so a false return leaves the state altered.
bool ApplyAdjustment(const Adjustment& adjustment, const Piece& piece, int track, int position,
                     TimingState& state) {
    switch (adjustment.form) {
        case AdjustmentForm::None:
            state.adjustmentValue = 0;
            return true;
        case AdjustmentForm::Number: {
            state.adjustmentValue = adjustment.number;
            // With a factor of 2, an adjustment of -3 takes 6 ticks off. A length of exactly 0 is
            // accepted here, but not after a dash run.
            state.itemTicks += adjustment.number * piece.settings.adjustmentFactor;
            // A negative length has no meaning when playing or exporting.
            return state.itemTicks <= kMaxItemTicks && state.itemTicks >= 0;
        }
        case AdjustmentForm::DashRun: {
            // A run reaching before the first item of the track is refused:
            // there is no item there to take the length of.
            if (position - adjustment.dashes < 1) return false;
            double total = 0;
            // Takes off the lengths of the items just before this one, so their durations must
            // already be stored. Two dashes at position 5 add up items 4 and 3: with 120 and 60
            // ticks, a length of 480 becomes 300 and adjustmentValue 180.
            for (int k = 1; k <= adjustment.dashes; ++k) total += piece.duration.Get(track, position - k);
            state.adjustmentValue = total;
            state.itemTicks -= total;
            return state.itemTicks > 0;
        }
    }
    return false;
}

std::optional<int> CheckDynamics(NoteKind kind, std::string_view text, CheckMode mode) {
    if (kind == NoteKind::End) return 0;
    const std::string t = Trim(text);
    // A typed text wider than the stored field would be stored cut.
    if (mode == CheckMode::AcceptItem && static_cast<int>(t.size()) > kDynamicsWidth) return std::nullopt;
    // This comes before the keyword lookup, so a malformed text is refused even where the keyword
    // brings its own velocity and the typed number is not used.
    if (mode == CheckMode::AcceptItem ? !IsNumeric(t) : !AllDigits(t)) return std::nullopt;
    const KeywordEntry* keyword = FindKeyword(kind);
    if (keyword && !keyword->velocityFromDynamics) return keyword->velocity;
    const double value = NumericValue(t);
    // 127 is the highest MIDI velocity; other kinds may use all three digits of the field.
    const double high = kind == NoteKind::Note ? 127 : 999;
    if (kind == NoteKind::Refused || !(value >= 1 && value <= high)) return std::nullopt;
    // The range is tested before rounding: 0.6 is refused and not rounded up to 1.
    return static_cast<int>(std::lround(value));
}

std::optional<int> CheckBar(std::string_view text, CheckMode mode) {
    if (mode == CheckMode::AcceptItem) {
        const std::string t = Trim(text);
        if (static_cast<int>(t.size()) > kBarWidth || !IsNumeric(t)) return std::nullopt;
        const double value = NumericValue(t);
        if (!(value >= 1 && value <= 9999)) return std::nullopt;
        return static_cast<int>(std::lround(value));
    }
    // Outside AcceptItem a bar is never refused but held within 16 bits: 40000 gives 32767. The
    // negated comparison also catches a NaN, which gives the lowest value, so lround only sees
    // numbers that fit.
    const double value = NumericValue(text);
    if (!(value > std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
    if (!(value < std::numeric_limits<int16_t>::max())) return std::numeric_limits<int16_t>::max();
    return static_cast<int>(std::lround(value));
}

}  // namespace keyloom
