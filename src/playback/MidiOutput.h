#pragma once
// The MIDI outputs that playing sends its short messages to, and the opening
// of the chosen output with its recovery through the stored handle.
//
// Outputs, by the names `klx outputs` prints and the profile ("KLX",
// "Output") holds:
//   synth       the built-in synthesizer (FluidSynth through its audio driver)
//   alsa:PORT   an ALSA sequencer port, by name or by number
//   log:FILE    a text file with one line per message
// An empty name means the built-in synthesizer.
//
// Error numbers of Open(), shown as "Can't open the MIDI interface - error N":
//   1  the ALSA sequencer cannot be opened (no /dev/snd/seq, no ALSA support)
//   2  no ALSA port of that name or number
//   3  the ALSA port exists but cannot be connected to
//   4  no SoundFont: none configured or installed, or the file cannot be loaded
//   5  no audio device: the synthesizer's audio output cannot be started
//   6  the synthesizer cannot be created (out of memory)
//   7  the log file cannot be created
//   8  the output name is not one of synth, alsa:PORT, log:FILE
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace keyloom {

class Profile;
class UiPort;

inline constexpr int kMidiOk = 0;
inline constexpr int kMidiErrNoSequencer = 1;
inline constexpr int kMidiErrNoSuchPort = 2;
inline constexpr int kMidiErrPortUnavailable = 3;
inline constexpr int kMidiErrNoSoundFont = 4;
inline constexpr int kMidiErrNoAudioDevice = 5;
inline constexpr int kMidiErrSynthesizer = 6;
inline constexpr int kMidiErrLogFile = 7;
inline constexpr int kMidiErrUnknownOutput = 8;

// One output. Open and CloseHandle are called on the UI thread; Begin,
// ShortMessage and Close on the thread that plays (the player's thread),
// one thread at a time.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // 0 when the output is open, else one of the error numbers above.
    virtual int Open() = 0;
    // After a successful Open: the number kept in the profile as "Handle".
    // Our outputs give the process id, which names this run's output.
    virtual int handle() const = 0;
    // Releases an output that an earlier run left open, given the stored
    // handle. On Linux the system frees everything of a run that ended, so
    // our outputs have nothing to do here; the call keeps the open's order.
    virtual void CloseHandle(int storedHandle) { (void)storedHandle; }
    // The moment from which the intended times of the messages count (just
    // before the set-up messages).
    virtual void Begin(std::chrono::steady_clock::time_point origin) { (void)origin; }
    // Sends one short message at once; `intendedMicros` is when it was meant
    // to go, from the origin. Failures are not reported: playing goes on.
    virtual void ShortMessage(uint32_t message, int64_t intendedMicros) = 0;
    virtual void Close() = 0;
};

// The built-in synthesizer's SoundFont: the profile's ("KLX", "SoundFont")
// when set, else the first of FluidR3_GM.sf2, TimGM6mb.sf2 and
// default-GM.sf2 in /usr/share/sounds/sf2 that exists; "" when none.
std::string FindSoundFont(const Profile& profile);

// The output chosen under Select Output: ("KLX", "Output"), or "synth".
std::string DefaultOutputName(const Profile& profile);

// The output of a name. A name that is not an output gives one whose Open
// answers error 8. `soundFont` is used by the built-in synthesizer.
std::unique_ptr<MidiOutput> MakeMidiOutput(const std::string& name, const std::string& soundFont);

// The names of the outputs there are: "synth", one "alsa:NAME" per ALSA
// sequencer port that takes messages, and "log:FILE" (a pattern).
std::vector<std::string> ListMidiOutputs();

// The text shown when the output cannot be opened.
std::string CantOpenMidiText(int errorNumber);

// Opens the output: on success the handle goes to the profile (`section`,
// "Handle"); otherwise the stored handle is closed and the open tried once
// more; when that fails too, "Can't open the MIDI interface - error N" is
// shown (OK, `messageTitle`) and false returned. KLX uses section "KLX" and
// its own title; the link program "KLXLink" and "KLX - Link Files".
bool OpenMidiOutput(MidiOutput& output, Profile& profile, UiPort& ui, const std::string& section = "KLX",
                    const std::string& messageTitle = "Keyloom");

}  // namespace keyloom
