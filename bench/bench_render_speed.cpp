// How fast the title renders to audio: audio seconds per wall-clock second of
// our render (engine into FluidSynth, no audio device), side by side with
// Debian's fluidsynth command rendering the exported .MID of the same title
// (`fluidsynth -ni -F out.wav -r 44100 SOUNDFONT FILE.MID`). Both times
// include loading the SoundFont.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchPieces.h"
#include "midifile/MidFile.h"
#include "playback/MidiOutput.h"
#include "playback/Render.h"
#include "playback/TickEngine.h"
#include "shell/FileUtil.h"
#include "shell/Profile.h"

using namespace keyloom;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

long long FileSize(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
}  // namespace

int main(int argc, char** argv) {
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;  // 10 s each
    Profile profile(Profile::DefaultPath());
    const std::string soundFont = argc > 2 ? argv[2] : FindSoundFont(profile);
    if (soundFont.empty()) {
        std::fprintf(stderr, "no SoundFont\n");
        return 1;
    }
    Piece piece = bench::DensePiece(blocks);
    if (!bench::PrepareWhole(piece)) return 1;
    const std::string base = "/tmp/bench_render_speed." + std::to_string(getpid());
    std::printf("dense title: 16 tracks, %d s; SoundFont %s\n", blocks * 10, soundFont.c_str());

    // Ours.
    TickEngine engine(EngineInputFromPiece(piece));
    RenderOptions options;
    options.soundFont = soundFont;
    auto start = Clock::now();
    auto ours = RenderToWav(engine, base + ".ours.wav", options);
    const double oursWall = Since(start);
    if (!ours) {
        std::fprintf(stderr, "%s\n", ours.error().text.c_str());
        return 1;
    }
    std::printf("keyloom render     %7.2f s of audio in %6.2f s: %7.1f audio s per s\n", ours->seconds(), oursWall,
                ours->seconds() / oursWall);

    // The same title as a .MID file, rendered by the fluidsynth command.
    auto mid = BuildMidFile(piece, ExportSettings{}, ExportTexts{});
    if (!mid || !WriteFileAtomically(base + ".mid", *mid)) {
        std::fprintf(stderr, "cannot write the .MID file\n");
        return 1;
    }
    const std::string theirsWav = base + ".theirs.wav";
    std::string args[] = {"fluidsynth", "-ni", "-q", "-F", theirsWav, "-r", "44100", soundFont, base + ".mid"};
    char* argvChild[10];
    for (int i = 0; i < 9; ++i) argvChild[i] = args[i].data();
    argvChild[9] = nullptr;
    start = Clock::now();
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "fluidsynth", nullptr, nullptr, argvChild, environ) != 0 ||
        waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the fluidsynth command failed\n");
        return 1;
    }
    const double theirsWall = Since(start);
    const double theirsSeconds = static_cast<double>(FileSize(theirsWav) - 44) / (44100.0 * 4);
    std::printf("fluidsynth -F      %7.2f s of audio in %6.2f s: %7.1f audio s per s\n", theirsSeconds, theirsWall,
                theirsSeconds / theirsWall);
    for (const char* ext : {".ours.wav", ".theirs.wav", ".mid"}) std::remove((base + ext).c_str());
    return 0;
}
