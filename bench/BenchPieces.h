#pragma once
// A dense title built in memory for the benchmarks: 16 tracks of notes of
// different lengths (from 360 to 3000 ticks), every track the same total, so
// that some track has an event due every few milliseconds.
#include "model/Piece.h"
#include "playback/Performance.h"
#include "playback/PlayRange.h"
#include "shell/UiPort.h"

namespace keyloom::bench {

inline Piece DensePiece(int tenSecondBlocks) {
    static constexpr int kLengths[16] = {750, 1125, 900, 600, 1000, 1500, 2250, 1800,
                                         500, 450,  3000, 360, 2000, 1200, 720, 625};
    Piece piece;
    SilentUi ui;
    piece.titleName = "DENSE";
    piece.titleOpen = true;
    piece.settings.numberOfTracks = 16;
    piece.settings.itemsPerTrack = static_cast<int16_t>(250 * tenSecondBlocks + 1);
    AllocateTimingTable(piece, ui);
    for (int k = 1; k <= 16; ++k) {
        const int length = kLengths[k - 1];
        const int notes = 90000 / length * tenSecondBlocks;
        for (int i = 1; i <= notes; ++i) {
            piece.pitchCode.Set(k, i, static_cast<int16_t>(36 + (k * 7 + i * 5) % 60));
            piece.duration.Set(k, i, length);
            piece.velocity.Set(k, i, static_cast<int16_t>(60 + (i * 13) % 50));
            piece.barNumber.Set(k, i, static_cast<int16_t>(1 + i / 8));
        }
        piece.itemCount.Set(k, static_cast<int16_t>(notes));
        piece.itemPointer.Set(k, static_cast<int16_t>(notes + 1));
    }
    return piece;
}

// The piece prepared for playing from its first event to its end.
inline bool PrepareWhole(Piece& piece) {
    SilentUi ui;
    if (!PrepareForPlaying(piece, ui)) return false;
    ApplyPlayRange(piece, PlayRange{});
    return true;
}

}  // namespace keyloom::bench
