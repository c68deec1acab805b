#pragma once
// The performance copy: before a title is played or written as a MIDI file,
// the computed items of every track become one compact list of timed events
// per track (tempo and location markers and empty slots dropped, suppressed
// tracks silenced for playing), the position after each location marker is
// recorded, every track's total is shown, and small differences between the
// track lengths are evened out one tick at a time. The timing table itself is
// never changed; only the copy in the Piece's work tables is (performancePitch,
// performanceDuration, performanceVelocity, fullEnd, playEnd, trackTotal,
// locationTable).
//
// All functions run on the UI thread and talk to the screen only through
// the UiPort.
#include <cstdint>

#include "model/Piece.h"
#include "shell/UiPort.h"

namespace keyloom {

inline constexpr const char* kCheckingBalanceText = " Checking tracks for balance...";
inline constexpr const char* kOutOfBalanceText = "Tracks out of balance";
inline constexpr const char* kPreparedYes = "yes";

// Which preparation builds the copy.
enum class PerformancePurpose {
    Playing,  // suppression applied; preparedFlag read and set
    Export,   // every track sounds; preparedFlag neither read nor changed
};

// The reference of the balance check: the first non-zero total among the
// counted tracks, and the mismatch mark (a counted track whose non-zero
// total differs from it).
struct BalanceReference {
    int64_t referenceTotal = 0;
    bool mismatch = false;
};

// "Prepare for playing". When preparedFlag is "yes" the previous copy is
// reused (playEnd of every track back to its fullEnd) and only the totals are
// shown; otherwise the copy is built with suppression applied, checked and
// corrected, and preparedFlag becomes "yes" when no counted track differed.
// Returns whether the piece may be played; false after the "Tracks out of
// balance" message.
bool PrepareForPlaying(Piece& piece, UiPort& ui);

// "Prepare for export": always builds the copy with every track sounding,
// checks and corrects it, with the busy pointer for the whole run. Returns
// whether the file may be written.
bool PrepareForExport(Piece& piece, UiPort& ui);

// The steps of the preparations, for the callers that need one alone and for
// tests.

// Builds the copy from freshly zeroed tables (sized after the timing table):
// for every track 1..numberOfTracks with items, every position 1..itemsPerTrack
// is visited; location markers numbered 1 to 50 record the next write position
// in locationTable (higher numbers are ignored), notes and rests add to
// trackTotal, and every note, rest or pedal slot with a non-zero value becomes
// an event. fullEnd and playEnd are one past the last event (0 for a track
// without items). Returns false (after ShowError) only when memory runs out.
bool BuildPerformanceCopy(Piece& piece, UiPort& ui, PerformancePurpose purpose);

// Computes the reference and the mismatch mark and shows every track's total
// through UiPort::ShowTrackCount ("0" for a suppressed track when playing).
BalanceReference ShowTotalsAndReference(const Piece& piece, UiPort& ui, PerformancePurpose purpose);

// floor((delay + tempoAdjustment) / 5000) x 5, limited to 10..50 ticks.
int BalanceTolerance(int delay, int32_t tempoAdjustment);

// True when some track (suppressed or not) has a non-zero total that differs
// from the reference by more than the tolerance.
bool OutOfBalance(const Piece& piece, const BalanceReference& reference, int balanceTolerance);

// Spreads `diff` ticks (reference minus total) over the events of track k,
// one tick per event, `stride` = itemCount / |diff| positions apart, starting
// at event 1, passing over events of duration 0 and pedal events, and
// starting one position later each time it runs off the end of the track's
// events (at event 1 again once the restart itself has run off). Stops early
// only when the track has no event left that can take a tick.
void CorrectTrack(Piece& piece, int k, int64_t diff);

// Corrects every track whose non-zero total differs from the reference.
// trackTotal is not updated.
void CorrectBalance(Piece& piece, const BalanceReference& reference);

// The number of tracks and positions the preparation may touch: the
// settings, limited to what the tables were sized for.
int PreparedTracks(const Piece& piece);
int PreparedPositions(const Piece& piece);

}  // namespace keyloom
