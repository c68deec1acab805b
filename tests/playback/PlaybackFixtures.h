#pragma once
// Small performance copies written straight into a piece, and the message
// sequences of the tick engine as short texts ("TICK BYTES").
#include <cstdio>
#include <string>
#include <vector>

#include "model/Piece.h"
#include "playback/TickEngine.h"
#include "support/ScriptedUi.h"

namespace keyloom::test {

struct Ev {
    int pitch;
    int duration;
    int velocity;
};

// A piece of `tracks` tracks with room for 40 events each, every table zero,
// activeSense and delay as given.
inline Piece MakePiece(int tracks, int activeSense = 1000, int delay = 10) {
    Piece piece;
    piece.settings.numberOfTracks = static_cast<int16_t>(tracks);
    piece.settings.itemsPerTrack = 40;
    piece.settings.activeSense = static_cast<int16_t>(activeSense);
    piece.settings.delay = static_cast<int16_t>(delay);
    ScriptedUi ui;
    AllocateTimingTable(piece, ui);
    return piece;
}

// Fills track k of the performance copy as the preparation does: the events
// from position 1, fullEnd and playEnd one past the last, trackTotal the sum
// of the notes and rests, playPosition 1.
inline void SetTrack(Piece& piece, int k, const std::vector<Ev>& events) {
    int total = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        piece.performancePitch.Set(k, p, static_cast<int16_t>(events[i].pitch));
        piece.performanceDuration.Set(k, p, events[i].duration);
        piece.performanceVelocity.Set(k, p, static_cast<int16_t>(events[i].velocity));
        if (events[i].pitch < 128) total += events[i].duration;
    }
    const int end = static_cast<int>(events.size()) + 1;
    piece.fullEnd.Set(k, static_cast<int16_t>(end));
    piece.playEnd.Set(k, static_cast<int16_t>(end));
    piece.trackTotal.Set(k, total);
    piece.playPosition.Set(k, 1);
}

inline std::string Hex(uint32_t message) {
    uint8_t bytes[3];
    const int n = ShortMessageBytes(message, bytes);
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        if (i) s += ' ';
        s += b;
    }
    return s;
}

// Runs the engine to its end. With stopAtPoll = n the space bar counts as
// pressed at the n-th poll (from 1).
inline std::vector<std::string> Messages(TickEngine& engine, int stopAtPoll = 0) {
    std::vector<std::string> out;
    int polls = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        const EngineStep s = engine.Next();
        if (s.kind == StepKind::End) break;
        if (s.kind == StepKind::Poll) {
            if (++polls == stopAtPoll) engine.Stop();
            continue;
        }
        out.push_back(std::to_string(s.tick) + " " + Hex(s.message));
    }
    return out;
}

inline std::vector<std::string> Messages(const Piece& piece, int stopAtPoll = 0) {
    TickEngine engine(EngineInputFromPiece(piece));
    return Messages(engine, stopAtPoll);
}

// The five set-up messages, all before the first tick.
inline std::vector<std::string> SetUpMessages() {
    return {"0 B0 7C 00", "0 B0 7F 00", "0 B0 79 00", "0 B0 07 7F", "0 B0 5B 20"};
}

inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three tracks for the Play dialog's rules: 1 and 3 hold notes with
// locations 2 and 5, track 2 is empty (total 0) and has no locations;
// only track 1 has location 7.
inline Piece ThreeTracksWithLocations() {
    Piece piece = MakePiece(3);
    SetTrack(piece, 1, {{60, 2, 64}, {62, 2, 64}, {64, 2, 64}, {65, 2, 64}});
    SetTrack(piece, 3, {{48, 4, 64}, {50, 4, 64}});
    piece.locationTable.Set(1, 2, 2);
    piece.locationTable.Set(1, 5, 4);
    piece.locationTable.Set(1, 7, 3);
    piece.locationTable.Set(3, 2, 2);
    piece.locationTable.Set(3, 5, 3);
    return piece;
}

}  // namespace keyloom::test
