/*
 * Builds the one-track engine input for a rising scale, filling pitch, duration and velocity in
 * step.
 */
#include "playback/TestScale.h"

namespace keyloom {

EngineInput TestScaleInput() {
    constexpr int16_t kPitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
    constexpr int kNotes = static_cast<int>(sizeof kPitches / sizeof kPitches[0]);
    EngineTrack track;
    // Positions count from 1, so eight notes need nine entries; index 0 stays zero and is skipped
    // by starting at playPosition 1.
    track.pitch.assign(kNotes + 1, 0);
    track.duration.assign(kNotes + 1, 0);
    track.velocity.assign(kNotes + 1, 0);
    for (int p = 1; p <= kNotes; ++p) {
        track.pitch[static_cast<size_t>(p)] = kPitches[p - 1];
        track.duration[static_cast<size_t>(p)] = kTicksPerSecond / 6;
        track.velocity[static_cast<size_t>(p)] = 90;
    }
    track.playPosition = 1;
    track.playEnd = kNotes + 1;  // the last note sounds its full length, then the piece ends
    track.scheduled = true;
    EngineInput in;
    in.tracks.push_back(std::move(track));
    return in;
}

}  // namespace keyloom
