/*
 * Allocates the tables of a piece, stores computed items in them and widens them. Tables have one
 * row and one column more than the settings ask for, so tracks and items can be indexed from 1.
 * AllocateTimingTable has to succeed first: it sets each itemPointer to 1, the position where
 * StoreTiming writes next before moving it on. StoreTiming reports through capacityReached, both
 * when a track is full and when an item can't be stored.
 */
#include "model/Piece.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "shell/Shell.h"
#include "shell/Text.h"
#include "shell/UiPort.h"

namespace keyloom {

std::string CapacityMessage(int track) {
    return "MAXIMUM CAPACITY FOR TRACK" + NumberWithBlank(track) +
           " HAS BEEN REACHED. Use Miscellaneous,Set Parameters to try to increase capacity.";
}

// One '1' per track. A negative count gives an empty string; cast directly to size_t it would
// become a huge length.
std::string AllTracks(int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), '1'); }

bool AllocateTimingTable(Piece& piece, UiPort& ui) {
    const int tracks = piece.settings.numberOfTracks;
    const int items = piece.settings.itemsPerTrack;
    // Cleared first and set only at the very end, so after a failed resize the half-changed tables
    // are not marked as allocated.
    piece.tablesAllocated = false;
    if (tracks < 1 || tracks > kMaxTracks || items < 1 || items > kMaxItemsPerTrack) {
        ShowMessage(ui, kOutOfMemoryText, kOutOfMemoryTitle, MsgIcon::Exclamation);
        return false;
    }
    try {
        const int rows = tracks + 1, cols = items + 1;
        piece.pitchCode.Resize(rows, cols);
        piece.duration.Resize(rows, cols);
        piece.velocity.Resize(rows, cols);
        piece.barNumber.Resize(rows, cols);
        piece.itemCount.Resize(rows);
        piece.itemPointer.Resize(rows);
        piece.rangeStart.Resize(rows, 5);
        piece.rangeEnd.Resize(rows, 5);
        piece.trackTotal.Resize(rows);
        piece.locationTable.Resize(rows, kLocationsPerTrack + 1);
        piece.playEnd.Resize(rows);
        piece.fullEnd.Resize(rows);
        piece.performancePitch.Resize(rows, cols);
        piece.performanceDuration.Resize(rows, cols);
        piece.performanceVelocity.Resize(rows, cols);
        piece.playPosition.Resize(rows);
        piece.countdown.Resize(rows);
    } catch (const std::bad_alloc&) {
        ShowMessage(ui, kOutOfMemoryText, kOutOfMemoryTitle, MsgIcon::Exclamation);
        return false;
    } catch (const std::length_error&) {
        ShowMessage(ui, kOutOfMemoryText, kOutOfMemoryTitle, MsgIcon::Exclamation);
        return false;
    }
    for (int t = 0; t <= tracks; ++t) {
        piece.itemCount[t] = 0;
        piece.itemPointer[t] = 1;
    }
    piece.preparedFlag.clear();
    // A string whose length still matches the number of tracks is kept, so reallocating with the
    // same count preserves the user's choice; otherwise every track is switched on.
    if (static_cast<int>(piece.trackSelection.size()) != tracks) piece.trackSelection = AllTracks(tracks);
    if (static_cast<int>(piece.suppressionMask.size()) != tracks) piece.suppressionMask = AllTracks(tracks);
    for (int t = 1; t <= tracks; ++t) ui.ShowTrackCount(t, "0");
    piece.tablesAllocated = true;
    return true;
}

void StoreTiming(Piece& piece, UiPort& ui, const ComputedItem& item) {
    const int t = piece.currentTrack;
    const int p = piece.itemPointer.Get(t);
    // Halves round up: 2.5 gives 3 and -2.5 gives -2. The result stays a double so that its range
    // can be tested before the cast to 32 bits.
    const double whole = std::floor(item.ticks + 0.5);
    if (!piece.pitchCode.Contains(t, p) || !std::isfinite(whole) ||
        whole > std::numeric_limits<int32_t>::max() || whole < std::numeric_limits<int32_t>::min()) {
        // If the position exists, the value was at fault (ERANGE); otherwise the position lies
        // outside the table (EINVAL). Nothing is stored and the pointer stays where it is.
        ShowError(ui, piece.pitchCode.Contains(t, p) ? ERANGE : EINVAL);
        piece.capacityReached = true;
        return;
    }
    piece.pitchCode(t, p) = static_cast<int16_t>(item.pitchCode);
    piece.duration(t, p) = static_cast<int32_t>(whole);
    piece.velocity(t, p) = static_cast<int16_t>(item.velocity);
    piece.barNumber(t, p) = static_cast<int16_t>(item.barNumber);
    piece.itemPointer[t] = static_cast<int16_t>(p + 1);
    // Tested after storing: with 100 items per track, item 100 is kept, the pointer becomes 101
    // and the message appears.
    if (p + 1 > piece.settings.itemsPerTrack) {
        ui.MessageBox(CapacityMessage(t), kCapacityTitle, MsgIcon::Stop, MsgButtons::Ok);
        piece.capacityReached = true;
    }
}

// Widens only the four tables that StoreTiming writes; the performance tables keep their size. The
// item pointers are not touched, so storing can go on where it stopped. A setting above the
// maximum changes nothing.
void GrowTimingColumns(Piece& piece) {
    const int cols = piece.settings.itemsPerTrack + 1;
    if (piece.settings.itemsPerTrack > kMaxItemsPerTrack) return;
    piece.pitchCode.GrowColumns(cols);
    piece.duration.GrowColumns(cols);
    piece.velocity.GrowColumns(cols);
    piece.barNumber.GrowColumns(cols);
}

}  // namespace keyloom
