#pragma once
// The timing state from which the length of every item is computed. Shared by
// Recalc and the Accept Item step of the entry screen, and by the edit dialogs
// that count beats. It lives as long as the program and is never reset as a
// whole: each recalculated track, each Tempo field change and each TEMPO item
// re-establishes ticksPerBeat and beatDivisor. All values are real numbers in
// double precision.

namespace keyloom {

struct TimingState {
    // Ticks per beat of beatDivisor: 60 / tempo x tempoAdjustment, recomputed at
    // each TEMPO item.
    double ticksPerBeat = 9000;
    // Denominator of the current beat (4 = quarter note; times 1.5 for a dotted beat).
    double beatDivisor = 4;
    // Denominator of the last TEMPO item's beat value, without its dot.
    double tempoBeatDenominator = 4;
    // Fractions of ticks dropped so far on the track; always below 1 between items.
    double fractionCarry = 0;
    // Length in ticks of the item being computed.
    double itemTicks = 0;
    // The number, or the dash total in ticks, of the item's duration adjustment.
    double adjustmentValue = 0;
    // Beat counting of the edit dialogs: the denominator of the dialog's beat
    // value, and the length counted so far in beats.
    double beatCountDivisor = 4;
    double beatCount = 0;
};

}  // namespace keyloom
