/*
 * Warns, prepares, then sets the hint line; a refused preparation returns before the hint is set.
 */
#include "playback/PlayMusic.h"

#include "notation/Recalc.h"
#include "playback/Performance.h"

namespace keyloom {

bool BeginPlayTheMusic(Piece& piece, UiPort& ui) {
    WarnIfRecalcNeeded(piece, ui);
    if (!PrepareForPlaying(piece, ui)) return false;
    ui.SetHintLine(kPressSpacebarText);
    return true;
}

}  // namespace keyloom
