#pragma once
// The steps of Play the Music that come before the Play dialog, shared by
// the entry screen and `klx play`. After the dialog the caller opens the
// output (OpenMidiOutput), runs a TickEngine on a Player, and at the end
// clears the hint line and shows the elapsed time.
#include "model/Piece.h"
#include "shell/UiPort.h"

namespace keyloom {

inline constexpr const char* kPressSpacebarText = "Press Spacebar to terminate";

// The Recalc warning when one may be needed (playing goes on), the
// preparation for playing (false when the tracks are out of balance: stop
// here), then "Press Spacebar to terminate" on the hint line. Returns
// whether the Play dialog comes next.
bool BeginPlayTheMusic(Piece& piece, UiPort& ui);

}  // namespace keyloom
