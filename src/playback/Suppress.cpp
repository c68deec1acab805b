/*
 * Marks tracks as silent or sounding in the piece's suppressionMask. Suppress and Reinstate differ
 * only in the character they hand to SetTracks, which does the work for both.
 */
#include "playback/Suppress.h"

#include <algorithm>

#include "model/Piece.h"

namespace keyloom {

namespace {
bool SetTracks(Piece& piece, std::string_view selection, char value) {
    if (selection.find('1') == std::string_view::npos) return false;
    const size_t tracks = static_cast<size_t>(std::max<int>(piece.settings.numberOfTracks, 0));
    if (piece.suppressionMask.size() < tracks) piece.suppressionMask.resize(tracks, '1');
    piece.preparedFlag.clear();
    // Selection characters beyond the mask are ignored. Suppressing "010" turns a mask of "111"
    // into "101".
    const size_t n = std::min(selection.size(), piece.suppressionMask.size());
    for (size_t i = 0; i < n; ++i)
        if (selection[i] == '1') piece.suppressionMask[i] = value;
    return true;
}
}  // namespace

bool Suppress(Piece& piece, std::string_view trackSelection) { return SetTracks(piece, trackSelection, '0'); }
bool Reinstate(Piece& piece, std::string_view trackSelection) { return SetTracks(piece, trackSelection, '1'); }

}  // namespace keyloom
