/*
 * Unpacks a short MIDI message from a 32-bit value, status in the lowest byte and data bytes above
 * it, and makes the matching FluidSynth call. The library's logging is silenced separately, by
 * QuietFluidSynth.
 */
#include "playback/SynthMessages.h"

#include <initializer_list>

namespace keyloom {

void ApplyToSynth(fluid_synth_t* synth, uint32_t message) {
    const int status = static_cast<int>(message & 0xFF);
    const int d1 = static_cast<int>((message >> 8) & 0x7F);
    const int d2 = static_cast<int>((message >> 16) & 0x7F);
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, d1); break;
        case 0x90:
            // In MIDI a note-on with velocity 0 means note-off.
            if (d2 == 0)
                fluid_synth_noteoff(synth, channel, d1);
            else
                fluid_synth_noteon(synth, channel, d1, d2);
            break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, d1, d2); break;
        case 0xB0: fluid_synth_cc(synth, channel, d1, d2); break;
        case 0xC0: fluid_synth_program_change(synth, channel, d1); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, d1); break;
        // The bend is 14 bits, low seven first: d1 = 0 and d2 = 64 give 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(synth, channel, d1 | (d2 << 7)); break;
        default: break;  // system messages, Active Sensing among them
    }
}

void QuietFluidSynth() {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace keyloom
