#include "playback/Performance.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include "shell/Shell.h"
#include "shell/Text.h"

namespace keyloom {

namespace {

bool Suppressed(const Piece& piece, int k) {
    const auto i = static_cast<size_t>(k - 1);
    return i < piece.suppressionMask.size() && piece.suppressionMask[i] == '0';
}

int32_t ClampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Sizes the copy after the timing table, so that a timing table grown under
// Set Parameters still fits, and zeroes it. The playing state (playPosition,
// countdown) belongs to the player and is left alone.
void ResetCopyTables(Piece& piece) {
    const int rows = piece.pitchCode.rows();
    const int cols = piece.pitchCode.columns();
    piece.performancePitch.Resize(rows, cols);
    piece.performanceDuration.Resize(rows, cols);
    piece.performanceVelocity.Resize(rows, cols);
    piece.trackTotal.Resize(rows);
    piece.locationTable.Resize(rows, kLocationsPerTrack + 1);
    piece.playEnd.Resize(rows);
    piece.fullEnd.Resize(rows);
}

// A note or rest that can still give or take a tick.
bool TakesCorrection(const Piece& piece, int k, int j) {
    return piece.performanceDuration.Get(k, j) != 0 && piece.performancePitch.Get(k, j) < kPitchSustain;
}

}  // namespace

int PreparedTracks(const Piece& piece) {
    return std::clamp<int>(piece.settings.numberOfTracks, 0, piece.AllocatedTracks());
}

int PreparedPositions(const Piece& piece) {
    return std::clamp<int>(piece.settings.itemsPerTrack, 0, piece.AllocatedPositions());
}

bool BuildPerformanceCopy(Piece& piece, UiPort& ui, PerformancePurpose purpose) {
    try {
        ResetCopyTables(piece);
    } catch (const std::bad_alloc&) {
        ShowError(ui, ENOMEM);
        return false;
    } catch (const std::length_error&) {
        ShowError(ui, ENOMEM);
        return false;
    }
    const int tracks = PreparedTracks(piece);
    const int positions = PreparedPositions(piece);
    for (int k = 1; k <= tracks; ++k) {
        if (piece.itemCount.Get(k) == 0) continue;
        const bool silence = purpose == PerformancePurpose::Playing && Suppressed(piece, k);
        int p = 1;
        int64_t total = 0;
        for (int j = 1; j <= positions; ++j) {
            const int pitch = piece.pitchCode(k, j);
            const int32_t dur = piece.duration(k, j);
            const int vel = piece.velocity(k, j);
            if (pitch == kPitchLocation) {
                // The table holds locations 1 to 50 only (the Play dialog asks
                // for no other); a marker numbered higher has no entry.
                if (vel >= 1 && vel <= kLocationsPerTrack) piece.locationTable(k, vel) = static_cast<int16_t>(p);
            }
            if (pitch <= 127) total += dur;
            if (pitch <= kPitchSoft && (pitch != 0 || dur != 0 || vel != 0)) {
                piece.performancePitch(k, p) = static_cast<int16_t>(silence ? 0 : pitch);
                piece.performanceDuration(k, p) = dur;
                piece.performanceVelocity(k, p) = static_cast<int16_t>(silence ? 0 : vel);
                ++p;
            }
        }
        piece.trackTotal[k] = ClampTo32(total);
        piece.fullEnd[k] = static_cast<int16_t>(p);
        piece.playEnd[k] = static_cast<int16_t>(p);
    }
    return true;
}

BalanceReference ShowTotalsAndReference(const Piece& piece, UiPort& ui, PerformancePurpose purpose) {
    BalanceReference ref;
    const int tracks = PreparedTracks(piece);
    for (int k = 1; k <= tracks; ++k) {
        const int64_t total = piece.trackTotal.Get(k);
        const bool counted = purpose == PerformancePurpose::Export || !Suppressed(piece, k);
        if (counted) {
            if (ref.referenceTotal == 0) ref.referenceTotal = total;
            if (total != ref.referenceTotal && total != 0) ref.mismatch = true;
            ui.ShowTrackCount(k, NumberText(total));
        } else {
            ui.ShowTrackCount(k, "0");
        }
    }
    return ref;
}

int BalanceTolerance(int delay, int32_t tempoAdjustment) {
    const int64_t sum = static_cast<int64_t>(delay) + tempoAdjustment;
    int64_t fives = sum / 5000;
    if (sum % 5000 != 0 && sum < 0) --fives;  // the largest whole number not above
    return static_cast<int>(std::clamp<int64_t>(fives * 5, 10, 50));
}

bool OutOfBalance(const Piece& piece, const BalanceReference& reference, int balanceTolerance) {
    const int tracks = PreparedTracks(piece);
    for (int k = 1; k <= tracks; ++k) {
        const int64_t total = piece.trackTotal.Get(k);
        if (total != 0 && std::llabs(total - reference.referenceTotal) > balanceTolerance) return true;
    }
    return false;
}

void CorrectTrack(Piece& piece, int k, int64_t diff) {
    const int itemCount = piece.itemCount.Get(k);
    // The track's events: never past its items, its built events or the table.
    const int last = std::min({itemCount, piece.fullEnd.Get(k) - 1, piece.performanceDuration.columns() - 1});
    if (diff == 0 || last < 1 || itemCount < 1) return;
    int eligible = 0;
    for (int j = 1; j <= last; ++j)
        if (TakesCorrection(piece, k, j)) ++eligible;
    const int step = diff > 0 ? 1 : -1;
    const int64_t stride = itemCount / std::llabs(diff);
    int64_t j = 1;
    int64_t r = 2;
    // Running off the end restarts one position later; once the restart
    // itself is past the events, at the first event again.
    auto wrap = [&] {
        j = r;
        ++r;
        if (j > last) {
            j = 1;
            r = 2;
        }
    };
    while (diff != 0 && eligible > 0) {
        bool wrappedWhileSkipping = false;
        while (!TakesCorrection(piece, k, static_cast<int>(j))) {
            ++j;
            if (j > last) {
                if (wrappedWhileSkipping) {
                    // Nothing from the restart to the end can take a tick, so
                    // every later restart would find nothing either.
                    j = 1;
                    r = 2;
                } else {
                    wrap();
                }
                wrappedWhileSkipping = true;
            }
        }
        int32_t& d = piece.performanceDuration(k, static_cast<int>(j));
        d = ClampTo32(static_cast<int64_t>(d) + step);
        if (d == 0) --eligible;
        diff -= step;
        j += stride;
        if (j > last) wrap();
    }
}

void CorrectBalance(Piece& piece, const BalanceReference& reference) {
    const int tracks = PreparedTracks(piece);
    for (int k = 1; k <= tracks; ++k) {
        const int64_t total = piece.trackTotal.Get(k);
        if (total != 0 && total != reference.referenceTotal) CorrectTrack(piece, k, reference.referenceTotal - total);
    }
}

namespace {

// The check and correction shared by both preparations; false after the
// out-of-balance message.
bool CheckAndCorrect(Piece& piece, UiPort& ui, const BalanceReference& ref) {
    const int tolerance = BalanceTolerance(piece.settings.delay, piece.settings.tempoAdjustment);
    if (OutOfBalance(piece, ref, tolerance)) {
        ui.MessageBox(kOutOfBalanceText, kProgramTitle, MsgIcon::None, MsgButtons::Ok);
        ui.SetHintLine("");
        return false;
    }
    CorrectBalance(piece, ref);
    return true;
}

}  // namespace

bool PrepareForPlaying(Piece& piece, UiPort& ui) {
    const bool reuse = piece.preparedFlag == kPreparedYes;
    if (reuse) {
        const int tracks = PreparedTracks(piece);
        for (int k = 1; k <= tracks; ++k) piece.playEnd.Set(k, piece.fullEnd.Get(k));
    } else {
        ui.SetHintLine(kCheckingBalanceText);
        ui.SetKeyLine("");
        if (!BuildPerformanceCopy(piece, ui, PerformancePurpose::Playing)) {
            ui.SetHintLine("");
            return false;
        }
    }
    const BalanceReference ref = ShowTotalsAndReference(piece, ui, PerformancePurpose::Playing);
    if (reuse) return true;
    if (ref.mismatch && !CheckAndCorrect(piece, ui, ref)) return false;
    // A corrected copy is built and corrected again next time, from the items.
    piece.preparedFlag = ref.mismatch ? "" : kPreparedYes;
    return true;
}

bool PrepareForExport(Piece& piece, UiPort& ui) {
    ui.SetBusy(true);
    ui.SetHintLine(kCheckingBalanceText);
    ui.SetKeyLine("");
    bool ok = BuildPerformanceCopy(piece, ui, PerformancePurpose::Export);
    if (ok) {
        const BalanceReference ref = ShowTotalsAndReference(piece, ui, PerformancePurpose::Export);
        if (ref.mismatch) ok = CheckAndCorrect(piece, ui, ref);
    } else {
        ui.SetHintLine("");
    }
    ui.SetBusy(false);
    return ok;
}

}  // namespace keyloom
