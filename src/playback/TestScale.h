#pragma once
// The short scale that Select Output's Test button plays, so that the user
// hears whether the chosen output reaches the instrument.
#include "playback/TickEngine.h"

namespace keyloom {

// C major from middle C (pitch 60) up to the C above, eight notes of 1500
// ticks (1/6 s) each at velocity 90, on one track, with the usual set-up
// messages before and all sound off after.
EngineInput TestScaleInput();

}  // namespace keyloom
