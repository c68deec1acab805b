#pragma once
// Suppress and Reinstate: which tracks sound when the title is played. The
// track selection dialog supplies the selection text; these operations change
// only the piece's suppressionMask and preparedFlag.
#include <string_view>

namespace keyloom {

struct Piece;

// The captions of the track selection dialog for the two commands, and the
// caption it gets back afterwards.
inline constexpr const char* kSuppressCaption = "Suppress";
inline constexpr const char* kReinstateCaption = "Reinstate";
inline constexpr const char* kTrackSelectionCaption = "Tracks";

// For every track whose character in `trackSelection` is "1", sets its
// character in suppressionMask to "0" (Suppress) or "1" (Reinstate), and
// empties preparedFlag so the next play builds the performance copy again.
// A selection without any "1" changes nothing. A mask shorter than the
// number of tracks is first filled up with "1" (sounding). Returns whether
// the selection held a "1".
bool Suppress(Piece& piece, std::string_view trackSelection);
bool Reinstate(Piece& piece, std::string_view trackSelection);

}  // namespace keyloom
