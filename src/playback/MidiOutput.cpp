/*
 * Maps output names to MidiOutput objects, takes defaults from the profile, and opens an output
 * with one retry. MakeMidiOutput does not reject a bad name: it returns an object whose Open
 * reports the error, so bad names and failing devices take the same path through OpenMidiOutput.
 * There the handle is stored only after a successful open, and a failed first open passes the
 * stored value to CloseHandle before retrying.
 */
#include "playback/MidiOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include "playback/AlsaOutput.h"
#include "playback/LogOutput.h"
#include "playback/SynthOutput.h"
#include "shell/Profile.h"
#include "shell/Text.h"
#include "shell/UiPort.h"

namespace keyloom {

namespace {
bool Exists(const std::string& path) {
    struct stat st{};
    // stat follows symbolic links, so a link to a regular file counts while a directory does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An output name that names nothing: it cannot be opened.
class UnknownOutput final : public MidiOutput {
public:
    int Open() override { return kMidiErrUnknownOutput; }
    int handle() const override { return static_cast<int>(getpid()); }
    void ShortMessage(uint32_t, int64_t) override {}
    void Close() override {}
};
}  // namespace

std::string FindSoundFont(const Profile& profile) {
    const std::string configured = Trim(profile.Get("KLX", "SoundFont"));
    // A configured path is returned without an existence check, so a wrong one is not replaced by
    // an installed SoundFont.
    if (!configured.empty()) return configured;
    for (const char* name : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/default-GM.sf2"})
        if (Exists(name)) return name;
    return {};
}

std::string DefaultOutputName(const Profile& profile) {
    const std::string name = Trim(profile.Get("KLX", "Output"));
    return name.empty() ? "synth" : name;
}

std::unique_ptr<MidiOutput> MakeMidiOutput(const std::string& name, const std::string& soundFont) {
    if (name.empty() || name == "synth") return std::make_unique<SynthOutput>(soundFont);
    // The size check lets a bare "alsa:" fall through to UnknownOutput; "alsa:128:0" passes on
    // "128:0".
    if (name.rfind("alsa:", 0) == 0 && name.size() > 5) return std::make_unique<AlsaOutput>(name.substr(5));
    if (name.rfind("log:", 0) == 0 && name.size() > 4) return std::make_unique<LogOutput>(name.substr(4));
    return std::make_unique<UnknownOutput>();
}

std::vector<std::string> ListMidiOutputs() {
    std::vector<std::string> names{"synth"};
    for (const auto& port : ListAlsaPorts()) names.push_back("alsa:" + port);
    names.emplace_back("log:FILE");
    return names;
}

std::string CantOpenMidiText(int errorNumber) {
    return "Can't open the MIDI interface - error " + NumberText(errorNumber);
}

bool OpenMidiOutput(MidiOutput& output, Profile& profile, UiPort& ui, const std::string& section,
                    const std::string& messageTitle) {
    int error = output.Open();
    if (error != kMidiOk) {
        // An output that an earlier run left open is released, then the open
        // is tried once more.
        const std::string stored = profile.Get(section, "Handle");
        const double value = NumericValue(stored);
        // Converting a double outside int's range is undefined, so such a value becomes 0, as does
        // NaN, which fails both comparisons.
        output.CloseHandle(value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int>(value) : 0);
        error = output.Open();
    }
    if (error != kMidiOk) {
        ShowMessage(ui, CantOpenMidiText(error), messageTitle, MsgIcon::None);
        return false;
    }
    // A profile that cannot be written does not stop the performance.
    (void)profile.Write(section, "Handle", NumberText(output.handle()));
    return true;
}

}  // namespace keyloom
