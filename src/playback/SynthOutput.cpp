#include "playback/SynthOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "playback/SynthMessages.h"

namespace keyloom {

namespace {
bool IsFile(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CollectOption(void* data, const char*, const char* option) {
    static_cast<std::vector<std::string>*>(data)->emplace_back(option);
}

// The audio drivers to try: FluidSynth's own default first, then the usual
// desktop ones that this FluidSynth has. The "file" driver would write a
// file of its own instead of sounding, so it is never taken.
std::vector<std::string> AudioDrivers(fluid_settings_t* settings) {
    std::vector<std::string> have;
    fluid_settings_foreach_option(settings, "audio.driver", &have, CollectOption);
    std::vector<std::string> order;
    char* current = nullptr;
    if (fluid_settings_dupstr(settings, "audio.driver", &current) == FLUID_OK && current) {
        if (std::strcmp(current, "file") != 0) order.emplace_back(current);
        fluid_free(current);
    }
    for (const char* name : {"pipewire", "pulseaudio", "alsa", "sdl2"}) {
        bool listed = false, taken = false;
        for (const auto& h : have) listed = listed || h == name;
        for (const auto& o : order) taken = taken || o == name;
        if (listed && !taken) order.emplace_back(name);
    }
    return order;
}
}  // namespace

int SynthOutput::Open() {
    Close();
    QuietFluidSynth();
    if (!IsFile(soundFont_)) return kMidiErrNoSoundFont;
    settings_ = new_fluid_settings();
    if (!settings_) return kMidiErrSynthesizer;
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        Close();
        return kMidiErrSynthesizer;
    }
    if (fluid_synth_sfload(synth_, soundFont_.c_str(), 1) == FLUID_FAILED) {
        Close();
        return kMidiErrNoSoundFont;
    }
    for (const auto& name : AudioDrivers(settings_)) {
        fluid_settings_setstr(settings_, "audio.driver", name.c_str());
        driver_ = new_fluid_audio_driver(settings_, synth_);
        if (driver_) break;
    }
    if (!driver_) {
        Close();
        return kMidiErrNoAudioDevice;
    }
    return kMidiOk;
}

int SynthOutput::handle() const { return static_cast<int>(getpid()); }

void SynthOutput::ShortMessage(uint32_t message, int64_t) {
    if (synth_) ApplyToSynth(synth_, message);
}

void SynthOutput::Close() {
    if (driver_) {
        // Let the audio already handed to the driver reach the speakers, so
        // the end of a piece is not cut off mid-buffer.
        int periods = 0, periodSize = 0;
        double rate = 0;
        fluid_settings_getint(settings_, "audio.periods", &periods);
        fluid_settings_getint(settings_, "audio.period-size", &periodSize);
        fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
        const double bufferSeconds = rate > 0 ? periods * periodSize / rate : 0;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(bufferSeconds, 0.5) + 0.05));
    }
    // The driver goes first: it calls into the synthesizer from its own thread.
    if (driver_) delete_fluid_audio_driver(driver_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    driver_ = nullptr;
    synth_ = nullptr;
    settings_ = nullptr;
}

OfflineSynth::OfflineSynth(const std::string& soundFont, double sampleRate) {
    QuietFluidSynth();
    if (!IsFile(soundFont)) {
        error = kMidiErrNoSoundFont;
        return;
    }
    settings = new_fluid_settings();
    if (settings) {
        fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
        // Rendering is not real time: no need for the synthesizer's own threads.
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        synth = new_fluid_synth(settings);
    }
    if (!synth) {
        error = kMidiErrSynthesizer;
    } else if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        error = kMidiErrNoSoundFont;
    } else {
        return;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    synth = nullptr;
    settings = nullptr;
}

OfflineSynth::~OfflineSynth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
}

}  // namespace keyloom
