/*
 * Turns two location texts into a checked range, and the range into play positions for each track.
 * CheckPlayRange only reads the piece and stops at the first refusal. ApplyPlayRange checks
 * nothing itself, so it needs a range that was accepted for the same piece. ConfirmPlayRange runs
 * the one and then the other, showing any message in between.
 */
#include "playback/PlayRange.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/Piece.h"
#include "shell/Text.h"
#include "shell/UiPort.h"

namespace keyloom {

namespace {
// One field: nullopt when refused, else the location number (0 for empty).
std::optional<int> ReadLocation(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty()) return 0;
    if (!IsNumeric(t)) return std::nullopt;
    const double v = NumericValue(t);
    // The negated test also refuses a NaN. The limit is tested before rounding, so 50.4 is
    // refused, while 0.5 rounds to 0 and then counts as empty.
    if (!(v >= 0) || v > kHighestLocation) return std::nullopt;
    // Halves go to the even neighbour, as a whole-number field takes them.
    return static_cast<int>(std::nearbyint(v));
}

// The smaller count keeps the loops within both the settings and the allocated tracks.
int Tracks(const Piece& piece) { return std::min<int>(piece.settings.numberOfTracks, piece.AllocatedTracks()); }
}  // namespace

PlayRangeCheck CheckPlayRange(const Piece& piece, std::string_view startText, std::string_view endText) {
    PlayRangeCheck check;
    const auto start = ReadLocation(startText);
    if (!start) {
        check.field = PlayRangeField::Start;
        return check;
    }
    const auto end = ReadLocation(endText);
    if (!end) {
        check.field = PlayRangeField::End;
        return check;
    }
    // Refused with no field and no message, so ConfirmPlayRange shows nothing. Equal locations
    // pass.
    if (*end != 0 && *end < *start) return check;
    const int tracks = Tracks(piece);
    if (*end != 0) {
        for (int k = 1; k <= tracks; ++k) {
            // A 0 in locationTable means the track lacks this location. Tracks with a total of 0
            // are exempt.
            if (piece.trackTotal.Get(k) != 0 && piece.locationTable.Get(k, *end) == 0) {
                check.field = PlayRangeField::End;
                check.message = "End location for Track " + NumberText(k) + " is invalid";
                return check;
            }
        }
    }
    if (*start != 0) {
        for (int k = 1; k <= tracks; ++k) {
            if (piece.trackTotal.Get(k) != 0 && piece.locationTable.Get(k, *start) == 0) {
                check.field = PlayRangeField::Start;
                check.message = "Start location for Track " + NumberText(k) + " is invalid";
                return check;
            }
        }
    }
    check.accepted = true;
    check.range = PlayRange{*start, *end};
    return check;
}

void ApplyPlayRange(Piece& piece, const PlayRange& range) {
    const int tracks = Tracks(piece);
    if (range.endLocation != 0) {
        for (int k = 1; k <= tracks; ++k)
            if (piece.trackTotal.Get(k) != 0) piece.playEnd.Set(k, piece.locationTable.Get(k, range.endLocation));
    }
    // With a start location given, tracks whose total is 0 keep this 0.
    for (int k = 1; k <= tracks; ++k) piece.playPosition.Set(k, 0);
    for (int k = 1; k <= tracks; ++k) {
        if (range.startLocation == 0)
            piece.playPosition.Set(k, 1);
        else if (piece.trackTotal.Get(k) != 0)
            piece.playPosition.Set(k, piece.locationTable.Get(k, range.startLocation));
    }
}

PlayRangeCheck ConfirmPlayRange(Piece& piece, UiPort& ui, std::string_view startText, std::string_view endText) {
    PlayRangeCheck check = CheckPlayRange(piece, startText, endText);
    if (!check.message.empty()) ShowMessage(ui, check.message, kStartEndTitle, MsgIcon::Stop);
    if (check.accepted) ApplyPlayRange(piece, check.range);
    return check;
}

}  // namespace keyloom
