/*
 * Rebuilds timing-table rows from stored item records, and computes single items for the entry
 * screen by the same routine. For a selected track, Recalc clears the row, sets the starting tempo
 * and carry, then takes the records in position order through ComputeItem and StoreTiming until an
 * END record. The order matters: TimingState hands tempo and dropped fractions from one item to
 * the next, and a dash adjustment looks back at durations already stored. A failure stops the
 * whole run with recalcMayBeNeeded set, which WarnIfRecalcNeeded reports. Track totals are summed
 * from the table afterwards.
 */
#include "notation/Recalc.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "model/TrackFile.h"
#include "shell/Shell.h"
#include "shell/Text.h"

namespace keyloom {

namespace {

std::unexpected<ItemFailure> Fail(ItemField field) { return std::unexpected(ItemFailure{field, nullptr}); }

}  // namespace

std::expected<ComputedItem, ItemFailure> ComputeItem(const ItemRecord& record, int track, TimingState& state,
                                                     const Piece& piece, CheckMode mode) {
    const bool accept = mode == CheckMode::AcceptItem;
    ComputedItem item;

    // The first check that fails decides the field reported, so the order of the checks is part of
    // the result.
    const auto bar = CheckBar(record.bar, mode);
    if (!bar) return Fail(ItemField::Bar);
    item.barNumber = *bar;

    const std::string name = accept ? NormaliseNoteName(record.noteName) : Trim(record.noteName);
    const NoteClass cls = ClassifyNoteName(name, track, accept ? PedalCheck::Check : PedalCheck::Skip);
    // A pedal refusal also has the kind Refused, so it must be tested first or its message would
    // be lost.
    if (cls.pedalRefusal) return std::unexpected(ItemFailure{ItemField::NoteName, cls.pedalRefusal});
    if (cls.kind == NoteKind::Refused || cls.kind == NoteKind::End) return Fail(ItemField::NoteName);

    ItemRecord fields = record;
    if (accept) ApplyKeywordFields(cls.kind, fields);

    if (cls.kind == NoteKind::Note) {
        int octave = 0;
        if (accept) {
            const auto checked = CheckOctave(fields.octave);
            if (!checked) return Fail(ItemField::Octave);
            octave = *checked;
        } else {
            // Recalc takes the stored octave by its numeric value, unchecked.
            const double value = NumericValue(fields.octave);
            // Written as a negated range so that a value that is not a number fails too, and so
            // that the cast below stays in range. Octave -1 can still pass (C gives 0), and octave
            // 9 passes up to G: (9 + 1) x 12 + 7 = 127.
            if (!(value >= -1 && value <= 10)) return Fail(ItemField::Octave);
            octave = static_cast<int>(std::trunc(value));
        }
        item.pitchCode = PitchCode(cls.semitone, octave);
        // A code above 127 would be read as a pedal, tempo or location item.
        if (item.pitchCode < 0 || item.pitchCode > 127) return Fail(ItemField::Octave);
    } else {
        // FindKeyword gives nullptr only for notes and refused texts, and neither reaches this
        // branch.
        item.pitchCode = FindKeyword(cls.kind)->pitchCode;
    }

    // All changes go to a copy, so a return on a later failure leaves the caller's timing
    // untouched. The length starts at 0 because measuring adds to it, while fractionCarry is kept
    // from the items before.
    TimingState work = state;
    work.itemTicks = 0;
    work.adjustmentValue = 0;

    std::optional<BeatValue> beat;
    const std::string noteValue = Trim(fields.noteValue);
    if (cls.kind == NoteKind::Tempo) {
        beat = CheckBeatValue(noteValue);
        if (!beat) return Fail(ItemField::NoteValue);
    } else if (cls.kind == NoteKind::Note || cls.kind == NoteKind::Rest) {
        if (static_cast<int>(noteValue.size()) > kNoteValueWidth) return Fail(ItemField::NoteValue);
        std::string text = noteValue;
        if (!MeasureNoteValue(text, accept ? CallerTag::btnAccept : CallerTag::mnuFilRecalc, work))
            return Fail(ItemField::NoteValue);
    }

    const auto adjustment = ParseAdjustment(fields.adjustment);
    // A dash run subtracts durations from the table, so the items before this position must
    // already be stored.
    if (!adjustment || !ApplyAdjustment(*adjustment, piece, track, piece.itemPointer.Get(track), work))
        return Fail(ItemField::Adjustment);

    const auto velocity = CheckDynamics(cls.kind, fields.dynamics, mode);
    if (!velocity) return Fail(ItemField::Dynamics);
    item.velocity = *velocity;

    // Sets the timing for the items that follow; this item's own length is already settled. With
    // tempoAdjustment 9000, a beat of "h" at speed 120 gives 60 / 120 x 9000 x (4 / 2) = 9000
    // ticks per beat.
    if (cls.kind == NoteKind::Tempo) {
        const double denominator = valueDenominators[static_cast<size_t>(beat->letterIndex)];
        work.tempoBeatDenominator = denominator;
        work.beatDivisor = beat->dotted ? denominator * 1.5 : denominator;
        const double speed = NumericValue(Trim(fields.dynamics));  // 1 to 999, checked above
        work.ticksPerBeat = 60 / speed * piece.settings.tempoAdjustment * (4 / denominator) *
                            (denominator / work.beatDivisor);
        // Accept Item keeps counting in quarter notes after a TEMPO item.
        if (accept) work.beatDivisor = 4;
    }

    item.ticks = work.itemTicks;
    state = work;
    return item;
}

double TicksPerBeatAtTempo(const Piece& piece) {
    double tempo = NumericValue(piece.settings.tempo);
    // The first test also catches a value that is not a number; an infinite tempo would make every
    // length 0.
    if (!(tempo > 0) || !std::isfinite(tempo)) tempo = 60;
    return 60 / tempo * piece.settings.tempoAdjustment;
}

// Leaves fractionCarry alone, so Recalc clears that itself for each track it reads.
void StartTempoTiming(TimingState& state, const Piece& piece) {
    state.ticksPerBeat = TicksPerBeatAtTempo(piece);
    state.beatDivisor = 4;
}

std::string DataErrorText(int track, int item) {
    return "Error in data on Track" + NumberWithBlank(track) + ", Item" + NumberWithBlank(item);
}

bool Recalc(Piece& piece, TimingState& state, UiPort& ui) {
    piece.preparedFlag.clear();
    piece.unsavedChanges = true;

    // Ends Recalc before its closing step: the tables may no longer match the files.
    auto abandon = [&] {
        ui.SetHintLine("");
        ui.SetKeyLine(kSelectMenuItemText);
        ui.SetBusy(false);
        piece.recalcMayBeNeeded = true;
        return false;
    };

    // Never beyond the tables that AllocateTimingTable sized.
    const int tracks = std::min<int>(piece.settings.numberOfTracks, piece.AllocatedTracks());
    const int positions = std::min<int>(piece.settings.itemsPerTrack, piece.AllocatedPositions());
    for (int t = 1; t <= tracks; ++t) {
        // Done before the selection test, so passing over an unselected track also puts the
        // title's tempo back.
        StartTempoTiming(state, piece);
        // A selection text shorter than the track count leaves the remaining tracks unselected;
        // "011" selects tracks 2 and 3. The length test must come first to keep the index in
        // range.
        if (static_cast<size_t>(t) > piece.trackSelection.size() ||
            piece.trackSelection[static_cast<size_t>(t - 1)] != '1')
            continue;

        ui.ShowTrackCount(t, "0");
        piece.currentTrack = t;
        piece.itemCount[t] = 0;
        piece.itemPointer[t] = 1;
        // The whole row is cleared before the file is looked at, so a missing or empty file leaves
        // no old items behind.
        for (int p = 1; p <= positions; ++p) {
            piece.pitchCode(t, p) = 0;
            piece.duration(t, p) = 0;
            piece.velocity(t, p) = 0;
            piece.barNumber(t, p) = 0;
        }
        state.fractionCarry = 0;

        // A missing track file is a track without items; Recalc only reads,
        // so it does not create one.
        const std::string path = TrackFilePath(piece, t);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // A file that is simply absent leaves ec clear; it is set only when the lookup itself
            // fails.
            if (ec) {
                ShowError(ui, ec.value());
                return abandon();
            }
            continue;
        }
        auto file = TrackFile::Open(path);
        if (!file) {
            ShowError(ui, file.error());
            return abandon();
        }
        if (file->Empty()) continue;

        // Ends at the end marker, at a data error (a blank record past the end
        // of the file is one) or when the track is full.
        for (;;) {
            const int position = piece.itemPointer[t];
            const auto record = file->ReadChecked(position);
            if (!record) {
                ShowError(ui, record.error());
                return abandon();
            }
            // Must come before ComputeItem, which would refuse END as a data error. The name is
            // compared untrimmed, so a leading blank would prevent the match.
            if (record->noteName.substr(0, 3) == "END") break;

            const auto item = ComputeItem(*record, t, state, piece, CheckMode::Recalc);
            if (!item) {
                ui.MessageBox(DataErrorText(t, position), kDataErrorTitle, MsgIcon::Exclamation, MsgButtons::Ok);
                return abandon();
            }
            StoreTiming(piece, ui, *item);
            // The flag is cleared so that it does not stop the next run. The item that raised it
            // is not counted, and the hint and key lines stay as they are, unlike in abandon.
            if (piece.capacityReached) {
                piece.capacityReached = false;
                ui.SetBusy(false);
                piece.recalcMayBeNeeded = true;
                return false;
            }
            piece.itemCount[t] = static_cast<int16_t>(piece.itemCount[t] + 1);
            ui.ShowTrackCount(t, NumberText(piece.itemCount[t]));
        }
    }

    // Under any other operation the busy pointer and recalcMayBeNeeded are left for the caller to
    // settle.
    if (piece.currentOperation == "mnuFilRecalc") {
        ui.SetHintLine("");
        ui.SetKeyLine(kSelectMenuItemText);
        ui.SetBusy(false);
        piece.recalcMayBeNeeded = false;
    }
    return true;
}

bool WarnIfRecalcNeeded(const Piece& piece, UiPort& ui) {
    if (!piece.recalcMayBeNeeded) return false;
    ui.MessageBox(kRecalcNeededText, kRecalcNeededTitle, MsgIcon::Information, MsgButtons::Ok);
    return true;
}

// Pedal, tempo and location items have codes above 127 and are passed over: a note of 100 ticks, a
// pedal item of 50 and a rest of 200 total 300.
long long TrackTotal(const Piece& piece, int t) {
    long long total = 0;
    const int last = std::min<int>(piece.itemCount.Get(t), piece.AllocatedPositions());
    for (int p = 1; p <= last; ++p)
        if (piece.pitchCode.Get(t, p) <= 127) total += piece.duration.Get(t, p);
    return total;
}

void ComputeTrackTotals(Piece& piece) {
    const int tracks = std::min<int>(piece.settings.numberOfTracks, piece.trackTotal.size() - 1);
    for (int t = 1; t <= tracks; ++t) {
        const long long total = TrackTotal(piece, t);
        // Clamped rather than cast directly, so a total of 3000000000 is stored as 2147483647
        // instead of wrapping to a negative number.
        piece.trackTotal[t] = static_cast<int32_t>(std::clamp<long long>(
            total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
}

}  // namespace keyloom
