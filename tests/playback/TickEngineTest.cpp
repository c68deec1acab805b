/*
 * Pins down the exact messages the tick engine sends and the tick of each, written as the tick
 * followed by the bytes in hex. Most tests build a piece from {note, duration, velocity} events,
 * where 128 and 129 are the pedals, and compare the whole sequence, so the order within a tick
 * counts too. Tests of a play range must call CheckPlayRange and then ApplyPlayRange before the
 * engine reads the piece. The last tests look at the pauses, a start inside the piece and the
 * options for chaining.
 */
#include <gtest/gtest.h>

#include "PlaybackFixtures.h"
#include "playback/PlayRange.h"
#include "playback/TickEngine.h"

using namespace keyloom;
using namespace keyloom::test;
using V = std::vector<std::string>;

TEST(TickEngine, BothFieldsEmptyPlaysEveryTrackFromItsFirstEventToItsEnd) {
    Piece piece = MakePiece(1, /*activeSense=*/4);
    SetTrack(piece, 1, {{60, 3, 64}, {62, 2, 70}});
    piece.playPosition.Set(1, 7);  // left over from an earlier play
    const PlayRangeCheck check = CheckPlayRange(piece, "", "");
    ASSERT_TRUE(check.accepted);
    ApplyPlayRange(piece, check.range);
    // Note 62 starts at tick 3 and lasts 2 ticks, so the piece ends at 5. The last note gets no
    // note off of its own; all sound off silences it.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "3 90 3C 00", "3 90 3E 46", "4 FE",
                                              "5 B0 78 00"}));
}

TEST(TickEngine, StartAndEndAtTheSameLocationSendsNoNotes) {
    Piece piece = MakePiece(2);
    SetTrack(piece, 1, {{60, 3, 64}, {62, 2, 70}, {64, 2, 70}});
    SetTrack(piece, 2, {{48, 5, 64}, {50, 2, 70}});
    // Location 4 is position 2 in both tracks. The end position itself is not played, so a range
    // from 2 to 2 is empty.
    piece.locationTable.Set(1, 4, 2);
    piece.locationTable.Set(2, 4, 2);
    const PlayRangeCheck check = CheckPlayRange(piece, "4", "4");
    ASSERT_TRUE(check.accepted);
    ApplyPlayRange(piece, check.range);
    EXPECT_EQ(piece.playPosition.Get(1), 2);
    EXPECT_EQ(piece.playEnd.Get(2), 2);
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 B0 78 00"}));
}

TEST(TickEngine, ActiveSensingOnTheFirstTickThenEveryActiveSenseTicks) {
    Piece piece = MakePiece(1, /*activeSense=*/3);
    SetTrack(piece, 1, {{60, 7, 64}});
    // The interval is 3 ticks, so FE falls on 0, 3 and 6, and the piece ends at 7 before the next
    // one is due.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "3 FE", "6 FE", "7 B0 78 00"}));
}

TEST(TickEngine, TrackOfTotalZeroIsNeverScheduledAndNeverEndsThePiece) {
    Piece piece = MakePiece(2);
    SetTrack(piece, 1, {{60, 4, 64}});
    // Only a pedal: total 0, so its pedal is never played and its end
    // (position 2, one tick in) never ends the piece.
    SetTrack(piece, 2, {{128, 0, 127}});
    // The premise of this test: with any other total the track would be scheduled.
    ASSERT_EQ(piece.trackTotal.Get(2), 0);
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "4 B0 78 00"}));
}

TEST(TickEngine, TheFirstTrackToRunOutEndsThePiece) {
    Piece piece = MakePiece(2);
    SetTrack(piece, 1, {{60, 10, 64}, {62, 10, 64}});
    SetTrack(piece, 2, {{64, 4, 80}});
    // Track 2 runs out at tick 4 while note 60 still has 6 ticks to go, so note 62 is never
    // struck.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "0 90 40 50", "4 B0 78 00"}));
}

TEST(TickEngine, SuppressedTrackSendsOnlySilentNoteOnsAndCanEndThePiece) {
    Piece piece = MakePiece(2);
    SetTrack(piece, 1, {{60, 4, 64}, {62, 4, 64}});
    // Track 2 as the preparation leaves a suppressed track: rests of velocity 0.
    SetTrack(piece, 2, {{0, 2, 0}, {0, 2, 0}});
    // At tick 2 the first 90 00 00 ends the old rest and the second starts the new one. At tick 4
    // track 1 is served first, so it still strikes note 62 before track 2 runs out.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "0 90 00 00", "2 90 00 00", "2 90 00 00",
                                              "4 90 3C 00", "4 90 3E 40", "4 B0 78 00"}));
}

TEST(TickEngine, TwoEqualNotesInARowEndTheFirstThenStrikeAgain) {
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{60, 2, 64}, {60, 2, 90}, {0, 1, 0}});
    // The note off must come before the new note on at tick 2; the other way round would silence
    // the note just struck.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "2 90 3C 00", "2 90 3C 5A", "4 90 3C 00",
                                              "4 90 00 00", "5 B0 78 00"}));
}

TEST(TickEngine, PedalsTakeOneTickAndAreReleasedAtTheEnd) {
    Piece piece = MakePiece(1);
    // Sustain up while up sends nothing; down while down sends up then down;
    // both pedals down at the end are released before all sound off.
    SetTrack(piece, 1, {{128, 500, 0}, {128, 0, 127}, {0, 2, 0}, {128, 0, 127}, {129, 0, 127}, {0, 2, 0}});
    // The first pedal event takes one tick in spite of its duration of 500, which puts the next
    // one at tick 1. Controller 40 (hex) is the sustain pedal and 43 the soft pedal.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "1 B0 40 7F", "2 90 00 00", "4 B0 40 00", "4 B0 40 7F",
                                              "5 B0 43 7F", "6 90 00 00", "8 B0 40 00", "8 B0 43 00",
                                              "8 B0 78 00"}));
}

TEST(TickEngine, SpaceBarAtAPollFinishesAtOnce) {
    Piece piece = MakePiece(2);
    SetTrack(piece, 1, {{128, 0, 127}, {60, 5, 64}, {62, 5, 64}});
    // Track 1 begins with the pedal down, so this also shows that an early finish releases the
    // pedal before all sound off.
    SetTrack(piece, 2, {{48, 3, 64}, {50, 5, 64}});
    // The second poll is after track 2's first event; track 1's second event
    // at tick 1 is never reached.
    EXPECT_EQ(Messages(piece, 2), Join(SetUpMessages(), {"0 FE", "0 B0 40 7F", "0 90 30 40", "0 B0 40 00", "0 B0 78 00"}));
}

TEST(TickEngine, EventsOfDurationZeroOrLessArePlayedForOneTick) {
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{60, 0, 64}, {62, -5, 64}, {64, 2, 64}});
    // Durations 0 and -5 both count as 1, so the notes start at ticks 0, 1 and 2, and the last
    // runs its 2 ticks to 4.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 40", "1 90 3C 00", "1 90 3E 40", "2 90 3E 00",
                                              "2 90 40 40", "4 B0 78 00"}));
}

TEST(TickEngine, PieceWithoutAnyScheduledTrackFinishesAfterItsFirstTick) {
    Piece piece = MakePiece(3);
    // With no track to run out, the engine has to finish by itself; active sensing is still sent
    // once.
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 B0 78 00"}));
}

TEST(TickEngine, EachStepCarriesThePausesBeforeIt) {
    Piece piece = MakePiece(2, 1000, /*delay=*/250);
    SetTrack(piece, 1, {{60, 9, 64}, {62, 9, 64}});
    SetTrack(piece, 2, {{64, 9, 64}, {65, 9, 64}});
    TickEngine engine(EngineInputFromPiece(piece));
    std::vector<std::pair<std::string, int64_t>> seen;  // message and pauses
    std::vector<int64_t> intended;
    // Next also returns steps that carry no message; they are passed over, and only End stops the
    // loop.
    for (EngineStep s = engine.Next(); s.kind != StepKind::End; s = engine.Next()) {
        if (s.kind != StepKind::Message) continue;
        seen.emplace_back(std::to_string(s.tick) + " " + Hex(s.message), s.pauses);
        intended.push_back(IntendedNanos(s, engine.delay()));
    }
    // The pause count runs on through the piece and grows by one per event, not per message: the
    // note off and note on of one event share a value, as both messages with 2 do.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {"0 B0 7C 00", 0}, {"0 B0 7F 00", 0}, {"0 B0 79 00", 0}, {"0 B0 07 7F", 0}, {"0 B0 5B 20", 0},
        {"0 FE", 0},       {"0 90 3C 40", 0}, {"0 90 40 40", 1}, {"9 90 3C 00", 2}, {"9 90 3E 40", 2},
        {"9 90 40 00", 3}, {"9 90 41 40", 3}, {"18 B0 78 00", 4}};
    EXPECT_EQ(seen, expected);
    // Tick 9 is 1 ms; three pauses of 250 microseconds come before the last note.
    EXPECT_EQ(intended[11], 1000000 + 3 * 250000);
    EXPECT_EQ(intended[12], 2000000 + 4 * 250000);
}

TEST(TickEngine, StartLocationSendsTheNoteOffOfTheEventBeforeIt) {
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{60, 2, 64}, {62, 2, 64}, {0, 3, 0}});
    // Track 1, location 1, position 2: play starts at note 62, and the clock still starts at 0.
    // The note off for 60 is sent although this run never struck it.
    piece.locationTable.Set(1, 1, 2);
    const PlayRangeCheck check = CheckPlayRange(piece, "1", "");
    ASSERT_TRUE(check.accepted);
    ApplyPlayRange(piece, check.range);
    EXPECT_EQ(Messages(piece), Join(SetUpMessages(), {"0 FE", "0 90 3C 00", "0 90 3E 40", "2 90 3E 00", "2 90 00 00",
                                              "5 B0 78 00"}));
}

TEST(TickEngine, ChainedPieceSkipsSetUpAndAllSoundOffAndContinuesTheClock) {
    Piece piece = MakePiece(1);
    SetTrack(piece, 1, {{60, 2, 64}});
    EngineInput in = EngineInputFromPiece(piece);
    in.setUpMessages = false;
    in.allSoundOff = false;
    in.firstTick = 100;
    TickEngine engine(in);
    // The note would end at tick 102, but with allSoundOff unset nothing is sent there, so note 60
    // is left sounding.
    EXPECT_EQ(Messages(engine), (V{"100 FE", "100 90 3C 40"}));
    // The position ends one past the single event.
    EXPECT_EQ(engine.playPosition(1), 2);
}
