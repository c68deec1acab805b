#pragma once
// The start and end locations of a performance, as the Play dialog and
// `klx play --start/--end` take them: the checks of the two texts, the
// per-track refusals with their messages, and the positions they give.
#include <string>
#include <string_view>

namespace keyloom {

struct Piece;
class UiPort;

// Location numbers 1 to 50; 0 means "from the first event" (start) or "to
// the end of every track" (end).
struct PlayRange {
    int startLocation = 0;
    int endLocation = 0;
};

enum class PlayRangeField { None, Start, End };

struct PlayRangeCheck {
    bool accepted = false;
    PlayRange range;                              // the values read, when accepted
    PlayRangeField field = PlayRangeField::None;  // the field to take the focus after a refusal
    std::string message;                          // the message to show; "" for a silent refusal
};

inline constexpr int kHighestLocation = 50;
// The title of the refusal messages, shown with the stop icon.
inline constexpr const char* kStartEndTitle = "Start-End selection";

// Checks the two texts: empty (or blank) counts as 0; otherwise each must be
// numeric, not negative and not above 50 (taken as the nearest whole number);
// an End other than 0 below Start is refused silently. Then, for every track
// whose trackTotal is not 0, the end location and then the start location
// must be in its locationTable: "End location for Track 3 is invalid",
// "Start location for Track 3 is invalid". Nothing is changed.
PlayRangeCheck CheckPlayRange(const Piece& piece, std::string_view startText, std::string_view endText);

// Applies an accepted range: playEnd of every track whose total is not 0
// becomes the end location's position (when the end location is not 0);
// playPosition of every track becomes 0, then the start location's position
// for every track whose total is not 0, or 1 for every track when the start
// location is 0.
void ApplyPlayRange(Piece& piece, const PlayRange& range);

// CheckPlayRange, the message of a track refusal (stop icon, OK, title
// "Start-End selection"), and ApplyPlayRange when accepted.
PlayRangeCheck ConfirmPlayRange(Piece& piece, UiPort& ui, std::string_view startText, std::string_view endText);

}  // namespace keyloom
