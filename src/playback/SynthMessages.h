#pragma once
// Short messages applied to a FluidSynth synthesizer; shared by the built-in
// synthesizer output and the renderer. Every call stays inside FluidSynth's
// C interface, so nothing can throw.
#include <cstdint>

#include <fluidsynth.h>

namespace keyloom {

// Note on and off, controllers, program change, pitch bend and pressure.
// Active Sensing and the other system messages are dropped: the synthesizer
// has no cable that could come loose.
void ApplyToSynth(fluid_synth_t* synth, uint32_t message);

// FluidSynth prints its warnings and errors to standard error; the program
// reports failures itself (by error number), so they are silenced.
void QuietFluidSynth();

}  // namespace keyloom
