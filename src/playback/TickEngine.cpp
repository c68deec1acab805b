#include "playback/TickEngine.h"

#include <algorithm>
#include <limits>

#include "model/Piece.h"

namespace keyloom {

namespace {
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kSustainController = 64;
constexpr int kSoftController = 67;

// The set-up messages: omni mode off, poly mode on, reset all controllers,
// channel volume 127, reverb depth 32.
constexpr uint32_t kSetUp[5] = {
    0x7CB0u, 0x7FB0u, 0x79B0u, 0x7F07B0u, 0x205BB0u,
};
constexpr uint32_t kAllSoundOff = 0x78B0u;

int Clamp7(int v) { return v < 0 ? 0 : (v > 127 ? 127 : v); }
}  // namespace

uint32_t MakeShortMessage(int status, int data1, int data2) {
    return static_cast<uint32_t>(status & 0xFF) | static_cast<uint32_t>(Clamp7(data1)) << 8 |
           static_cast<uint32_t>(Clamp7(data2)) << 16;
}

int ShortMessageBytes(uint32_t message, uint8_t bytes[3]) {
    bytes[0] = static_cast<uint8_t>(message & 0xFF);
    bytes[1] = static_cast<uint8_t>((message >> 8) & 0xFF);
    bytes[2] = static_cast<uint8_t>((message >> 16) & 0xFF);
    if (bytes[0] >= 0xF8) return 1;
    const int kind = bytes[0] & 0xF0;
    if (kind == 0xC0 || kind == 0xD0) return 2;
    return 3;
}

int64_t IntendedNanos(const EngineStep& step, int delay) {
    // 1/9000 s is 1000000/9 ns; the multiplication comes first so nothing is lost.
    return step.tick * 1000000 / 9 + step.pauses * static_cast<int64_t>(delay) * 1000;
}

EngineInput EngineInputFromPiece(const Piece& piece) {
    EngineInput in;
    in.activeSense = piece.settings.activeSense;
    in.delay = piece.settings.delay;
    const int tracks = std::min<int>(piece.settings.numberOfTracks, piece.AllocatedTracks());
    const int columns = piece.performancePitch.columns();
    in.tracks.resize(static_cast<size_t>(std::max(tracks, 0)));
    for (int k = 1; k <= tracks; ++k) {
        EngineTrack& t = in.tracks[static_cast<size_t>(k - 1)];
        t.playPosition = piece.playPosition.Get(k);
        t.playEnd = piece.playEnd.Get(k);
        t.scheduled = piece.trackTotal.Get(k) != 0;
        // Only the positions up to the end (and the one before the start)
        // can be read; copy up to the larger of the two.
        const int last = std::min(columns - 1, std::max(t.playEnd, t.playPosition));
        const size_t n = static_cast<size_t>(std::max(last, 0)) + 1;
        t.pitch.resize(n);
        t.duration.resize(n);
        t.velocity.resize(n);
        for (int p = 0; p < static_cast<int>(n); ++p) {
            t.pitch[static_cast<size_t>(p)] = piece.performancePitch.Get(k, p);
            t.duration[static_cast<size_t>(p)] = piece.performanceDuration.Get(k, p);
            t.velocity[static_cast<size_t>(p)] = piece.performanceVelocity.Get(k, p);
        }
    }
    return in;
}

TickEngine::TickEngine(EngineInput input) : in_(std::move(input)) {
    if (in_.activeSense < 1) in_.activeSense = 1;
    if (in_.delay < 0) in_.delay = 0;
    const size_t n = in_.tracks.size();
    countdown_.assign(n, 1);
    position_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // A scheduled track always reads from position 1 or later.
        position_[k] = in_.tracks[k].scheduled ? std::max(in_.tracks[k].playPosition, 1) : in_.tracks[k].playPosition;
        anyScheduled_ = anyScheduled_ || in_.tracks[k].scheduled;
    }
    tick_ = in_.firstTick;
    pauses_ = in_.firstPauses;
    phase_ = in_.setUpMessages ? Phase::SetUp : Phase::Loop;
}

int TickEngine::playPosition(int track) const {
    return track >= 1 && track <= static_cast<int>(position_.size()) ? position_[static_cast<size_t>(track - 1)] : 0;
}

void TickEngine::Push(StepKind kind, uint32_t message) {
    EngineStep& s = pending_[(pendingHead_ + pendingCount_) % 6];
    s.kind = kind;
    s.message = message;
    s.tick = tick_;
    s.pauses = pauses_;
    ++pendingCount_;
}

void TickEngine::Stop() {
    if (phase_ == Phase::Loop || phase_ == Phase::SetUp) {
        stopped_ = true;
        BeginFinishing();
    }
}

void TickEngine::BeginFinishing() {
    // Steps not handed out yet are dropped: after a poll there are none, and
    // a player that stops in the middle of an event (the window closes) sends
    // nothing more of it; all sound off follows anyway.
    pendingHead_ = 0;
    pendingCount_ = 0;
    if (sustainDown_) Push(MakeShortMessage(kControlChange, kSustainController, 0));
    if (softDown_) Push(MakeShortMessage(kControlChange, kSoftController, 0));
    sustainDown_ = false;
    softDown_ = false;
    if (in_.allSoundOff) Push(kAllSoundOff);
    phase_ = Phase::Finishing;
}

void TickEngine::PlayEvent(size_t k) {
    const EngineTrack& t = in_.tracks[k];
    const int p = position_[k];
    const auto at = [&t](const auto& column, int pos) -> int {
        return pos >= 0 && static_cast<size_t>(pos) < column.size() ? column[static_cast<size_t>(pos)] : 0;
    };
    const int pitch = at(t.pitch, p);
    const int velocity = at(t.velocity, p);
    if (pitch < kPitchSustain) {
        // A note or a rest: end the previous note of the track first.
        if (p != 1) {
            const int previous = at(t.pitch, p - 1);
            if (previous < kPitchSustain) Push(MakeShortMessage(kNoteOn, previous, 0));
        }
        Push(MakeShortMessage(kNoteOn, pitch, velocity));
        // An event of duration 0 or less would let the countdown run past 0
        // and stall the track for good; it is played for one tick instead.
        countdown_[k] = std::max<int64_t>(at(t.duration, p), 1);
    } else {
        bool& down = pitch == kPitchSustain ? sustainDown_ : softDown_;
        const int controller = pitch == kPitchSustain ? kSustainController : kSoftController;
        if (pitch == kPitchSustain || pitch == kPitchSoft) {
            if (down) {
                Push(MakeShortMessage(kControlChange, controller, 0));
                down = false;
            }
            if (velocity != 0) {
                Push(MakeShortMessage(kControlChange, controller, velocity));
                down = true;
            }
        }
        // A pedal event (or any other code that reached the copy) takes one tick.
        countdown_[k] = 1;
    }
    position_[k] = p + 1;
    ++pauses_;
    Push(StepKind::Poll);
}

void TickEngine::RunUntilOutput() {
    const size_t n = in_.tracks.size();
    while (phase_ == Phase::Loop && pendingCount_ == 0) {
        if (!inPass_) {
            // Ticks in which nothing can fall due are passed over at once:
            // every countdown is at least 1 here, so this changes nothing
            // but the speed.
            int64_t least = activeSenseCountdown_;
            for (size_t k = 0; k < n; ++k)
                if (in_.tracks[k].scheduled) least = std::min(least, countdown_[k]);
            if (least > 1) {
                const int64_t skip = least - 1;
                tick_ += skip;
                activeSenseCountdown_ -= skip;
                for (size_t k = 0; k < n; ++k)
                    if (in_.tracks[k].scheduled) countdown_[k] -= skip;
            }
            inPass_ = true;
            nextTrack_ = 0;
            if (--activeSenseCountdown_ == 0) {
                Push(kActiveSensing);
                activeSenseCountdown_ = in_.activeSense;
            }
            continue;
        }
        if (nextTrack_ < n) {
            const size_t k = nextTrack_++;
            if (!in_.tracks[k].scheduled) continue;
            if (--countdown_[k] != 0) continue;
            if (position_[k] >= in_.tracks[k].playEnd) {
                BeginFinishing();
                return;
            }
            PlayEvent(k);
            continue;
        }
        // End of the pass. A piece without any scheduled track has nothing
        // that could ever end it; it finishes after its first tick.
        if (!anyScheduled_) {
            BeginFinishing();
            return;
        }
        inPass_ = false;
        ++tick_;
    }
}

EngineStep TickEngine::Next() {
    for (;;) {
        if (pendingCount_ > 0) {
            EngineStep s = pending_[pendingHead_];
            pendingHead_ = (pendingHead_ + 1) % 6;
            --pendingCount_;
            return s;
        }
        switch (phase_) {
            case Phase::SetUp:
                Push(kSetUp[setUpSent_++]);
                if (setUpSent_ == 5) phase_ = Phase::Loop;
                break;
            case Phase::Loop:
                RunUntilOutput();
                break;
            case Phase::Finishing:
                phase_ = Phase::Done;
                break;
            case Phase::Done: {
                EngineStep end;
                end.kind = StepKind::End;
                end.tick = tick_;
                end.pauses = pauses_;
                return end;
            }
        }
    }
}

}  // namespace keyloom
