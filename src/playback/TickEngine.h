#pragma once
// The tick engine: a deterministic stepper over the performance copy that
// yields every message of a performance, in order, with the tick at which it
// is due. It keeps all the rules of the scheduling loop (countdowns, the
// first track to run out ends the piece, pedal state, Active Sensing every
// `activeSense` ticks, the `delay` pause and the space-bar poll after every
// event) and knows nothing of clocks: the real-time player sleeps between
// steps, the renderer places them on a sample grid, tests just collect them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace keyloom {

struct Piece;

// One tick (one pass of the scheduling loop) lasts 1/9000 s: the speed for
// which the built-in Tempo Adjustment of 9000 was made.
inline constexpr int kTicksPerSecond = 9000;

// A MIDI short message: status byte lowest, then data1, then data2. Data
// bytes are clamped to 0..127 so that no message carries a status byte in a
// data position.
uint32_t MakeShortMessage(int status, int data1 = 0, int data2 = 0);
inline constexpr uint32_t kActiveSensing = 0xFE;
// The bytes of a short message as they go on the wire: 1 byte for real-time
// messages (F8..FF), 2 for program change and channel pressure, else 3.
int ShortMessageBytes(uint32_t message, uint8_t bytes[3]);

// The events of one track, positions counted from 1 (index 0 unused).
struct EngineTrack {
    std::vector<int16_t> pitch;
    std::vector<int32_t> duration;
    std::vector<int16_t> velocity;
    int playPosition = 1;  // the first event to play
    int playEnd = 0;       // the position at which the track stops (and ends the piece)
    bool scheduled = false;  // false for a track whose total is 0: it never runs
};

struct EngineInput {
    std::vector<EngineTrack> tracks;  // tracks[k - 1] is track k
    int activeSense = 2196;  // ticks between Active Sensing messages (values below 1 count as 1)
    int delay = 2090;        // microseconds of pause after every event
    // The five set-up messages before the first tick, and B0 78 00 after the
    // pedals at the end. A caller that chains pieces (the link program) turns
    // them off for the pieces in between.
    bool setUpMessages = true;
    bool allSoundOff = true;
    // Where this run's clock starts, for a run that continues an earlier one.
    int64_t firstTick = 0;
    int64_t firstPauses = 0;
};

// The performance copy of the piece as the engine takes it: tracks 1 to
// numberOfTracks with their playPosition and playEnd as the Play dialog
// left them, scheduled when trackTotal is not 0; activeSense and delay from
// the title's settings. The events are copied, so the engine can run on
// another thread while the piece stays with the UI.
EngineInput EngineInputFromPiece(const Piece& piece);

enum class StepKind : uint8_t {
    Message,  // send `message`
    Poll,     // the space-bar poll after an event's pause: call Stop() now if it was pressed
    End,      // the performance is over; every later Next() gives End again
};

struct EngineStep {
    StepKind kind = StepKind::End;
    uint32_t message = 0;
    int64_t tick = 0;    // the pass of the loop in which the step happens, the first pass being 0
    int64_t pauses = 0;  // how many `delay` pauses came before it
};

// The intended time of a step from the start of the loop, in nanoseconds:
// its tick at 1/9000 s plus its pauses of `delay` microseconds.
int64_t IntendedNanos(const EngineStep& step, int delay);

// What the player runs: the tick engine, or a chain of engines (pieces).
class StepSource {
public:
    virtual ~StepSource() = default;
    virtual EngineStep Next() = 0;
    // The space bar was found pressed at the last Poll, or the player must
    // stop: the finishing messages come next.
    virtual void Stop() = 0;
    // Microseconds of pause after every event, for IntendedNanos.
    virtual int delay() const = 0;
};

class TickEngine final : public StepSource {
public:
    explicit TickEngine(EngineInput input);

    EngineStep Next() override;
    void Stop() override;
    int delay() const override { return in_.delay; }

    // The state after End (or at any time): the next position of a track
    // (1-based track), the pedal flags, whether Stop() ended it.
    int playPosition(int track) const;
    bool sustainDown() const { return sustainDown_; }
    bool softDown() const { return softDown_; }
    bool stopped() const { return stopped_; }
    int64_t tick() const { return tick_; }
    int64_t pauses() const { return pauses_; }

private:
    enum class Phase : uint8_t { SetUp, Loop, Finishing, Done };
    void Push(uint32_t message) { Push(StepKind::Message, message); }
    void Push(StepKind kind, uint32_t message = 0);
    void BeginFinishing();
    void RunUntilOutput();
    void PlayEvent(size_t k);

    EngineInput in_;
    std::vector<int64_t> countdown_;
    std::vector<int> position_;
    int64_t activeSenseCountdown_ = 1;
    bool sustainDown_ = false;
    bool softDown_ = false;
    bool stopped_ = false;
    bool anyScheduled_ = false;
    Phase phase_ = Phase::SetUp;
    bool inPass_ = false;
    size_t nextTrack_ = 0;
    int setUpSent_ = 0;
    int64_t tick_ = 0;
    int64_t pauses_ = 0;
    // Steps made ready but not yet handed out (at most an event's worth).
    EngineStep pending_[6];
    int pendingHead_ = 0;
    int pendingCount_ = 0;
};

}  // namespace keyloom
