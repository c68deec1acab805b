/*
 * Runs short performances in real time through Player and inspects what reached the output. Start
 * takes an engine, an output that is ready for use and a shared stop flag, and playing goes on
 * beside the test; Wait has to return before the outcome, messages or times are read. A second
 * engine built from the same piece supplies the expected messages, because playing uses an engine
 * up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "FakeOutput.h"
#include "playback/LogOutput.h"
#include "playback/Player.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;
using V = std::vector<std::string>;

namespace {
// A short piece: a few ticks of 1/9000 s and pauses of one microsecond.
Piece ShortPiece() {
    Piece piece = MakePiece(2, 1000, /*delay=*/1);
    // Pitch 128 is the sustain pedal: it takes no time here and is sent as B0 40 with its
    // velocity, 7F.
    SetTrack(piece, 1, {{128, 0, 127}, {60, 20, 64}, {62, 20, 64}, {64, 20, 64}});
    SetTrack(piece, 2, {{48, 30, 64}, {50, 31, 64}});
    return piece;
}

V Without(const V& lines) {
    V out;
    for (const auto& l : lines) out.push_back(l.substr(l.find(' ') + 1));  // the bytes only
    return out;
}
}  // namespace

TEST(ElapsedTimeText, HoursWithoutLeadingZeroMinutesAndSecondsInTwoDigits) {
    EXPECT_EQ(ElapsedTimeText(0), "Time: 0:00:00");
    EXPECT_EQ(ElapsedTimeText(65), "Time: 0:01:05");
    EXPECT_EQ(ElapsedTimeText(3600 * 12 + 59 * 60 + 9), "Time: 12:59:09");
}

TEST(Player, AnEarlierSpacePressDoesNotStopANewPerformance) {
    const Piece piece = ShortPiece();
    TickEngine engine(EngineInputFromPiece(piece));
    FakeOutput out;
    std::atomic<bool> stop{true};  // pressed before Play was chosen
    std::mutex m;
    std::vector<std::pair<std::string, bool>> times;
    Player player;
    ASSERT_TRUE(player.Start(engine, out, stop, [&](const std::string& text, bool finished) {
        // The callback may run on another thread than the test's, so the list is locked; after
        // Wait it is read without the lock.
        std::lock_guard lock(m);
        times.emplace_back(text, finished);
    }));
    player.Wait();
    EXPECT_FALSE(player.outcome().stoppedByUser);
    EXPECT_FALSE(player.outcome().failed);
    TickEngine reference(EngineInputFromPiece(piece));
    EXPECT_EQ(out.messages, Without(Messages(reference)));
    EXPECT_EQ(out.calls, (V{"Begin", "Close"}));
    ASSERT_FALSE(times.empty());
    EXPECT_TRUE(times.back().second);
    // rfind with position 0 is a prefix test. The last digit of the seconds stays open because the
    // real length of a run varies.
    EXPECT_EQ(times.back().first.rfind("Time: 0:00:0", 0), 0u);
    // The intended times are the engine's, in microseconds, never decreasing.
    for (size_t i = 1; i < out.intended.size(); ++i) EXPECT_LE(out.intended[i - 1], out.intended[i]);
}

TEST(Player, StopRequestEndsAtTheNextPollWithTheFinishingMessages) {
    const Piece piece = ShortPiece();
    TickEngine engine(EngineInputFromPiece(piece));
    FakeOutput out;
    std::atomic<bool> stop{false};
    // The space bar goes down as the first note sounds.
    out.onMessage = [&stop](uint32_t message) {
        // From the lowest byte up this reads 90 3C 40: note 60 at velocity 64, the first note of
        // track 1.
        if (message == 0x403C90u) stop.store(true);
    };
    Player player;
    ASSERT_TRUE(player.Start(engine, out, stop, nullptr));
    player.Wait();
    EXPECT_TRUE(player.outcome().stoppedByUser);
    // Five set-up messages, active sensing, pedal down and the first note of each track; then the
    // stop releases the pedal and silences all sound. Notes 50 and 62 are not reached.
    EXPECT_EQ(out.messages, (V{"B0 7C 00", "B0 7F 00", "B0 79 00", "B0 07 7F", "B0 5B 20", "FE", "B0 40 7F",
                               "90 30 40", "90 3C 40", "B0 40 00", "B0 78 00"}));
    EXPECT_FALSE(stop.load());
}

TEST(Player, LogOutputRecordsTheIntendedTimeOfEveryMessage) {
    TempDir dir;
    const Piece piece = ShortPiece();
    TickEngine engine(EngineInputFromPiece(piece));
    LogOutput log(dir / "play.log");
    ASSERT_EQ(log.Open(), 0);
    std::atomic<bool> stop{false};
    Player player;
    ASSERT_TRUE(player.Start(engine, log, stop, nullptr));
    player.Wait();
    TickEngine reference(EngineInputFromPiece(piece));
    V expected;
    for (EngineStep s = reference.Next(); s.kind != StepKind::End; s = reference.Next())
        if (s.kind == StepKind::Message)
            expected.push_back(std::to_string(IntendedNanos(s, reference.delay()) / 1000) + " " + Hex(s.message));
    V got;
    const std::string text = ReadFile(dir / "play.log");
    for (size_t b = 0, e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) {
        const std::string line = text.substr(b, e - b);
        const size_t first = line.find(' '), second = line.find(' ', first + 1);
        // Joins the text before the first blank with that from the second on: 5 6 C0 05 becomes 5
        // C0 05. The actual time differs from run to run and can't be compared.
        got.push_back(line.substr(0, first) + line.substr(second));  // without the actual time
    }
    EXPECT_EQ(got, expected);
}

TEST(Player, AbortSendsTheFinishingMessagesAtOnce) {
    Piece piece = MakePiece(1, 1000, 1);
    // A note of an hour: only Abort can end it in time.
    SetTrack(piece, 1, {{128, 0, 127}, {60, 9000 * 3600, 64}, {62, 20, 64}});
    TickEngine engine(EngineInputFromPiece(piece));
    FakeOutput out;
    std::atomic<bool> stop{false};
    std::atomic<bool> noteSent{false};
    out.onMessage = [&noteSent](uint32_t message) {
        if (message == 0x403C90u) noteSent.store(true);
    };
    Player player;
    ASSERT_TRUE(player.Start(engine, out, stop, nullptr));
    while (!noteSent.load()) std::this_thread::yield();
    // Waiting for the note first matters: after an earlier abort, 90 3C 40 would not stand before
    // the two finishing messages.
    player.Abort();
    player.Wait();
    EXPECT_TRUE(player.outcome().aborted);
    // Guards the end() - 3 below, which is undefined on a shorter vector.
    ASSERT_GE(out.messages.size(), 3u);
    EXPECT_EQ(V(out.messages.end() - 3, out.messages.end()), (V{"90 3C 40", "B0 40 00", "B0 78 00"}));
    EXPECT_EQ(out.calls.back(), "Close");
}
