/*
 * Builds an argument vector from the profile and the settings path, spawns it as a child process
 * and tracks that child until its exit status has been collected. StartMediaPlayer runs the chain:
 * MediaPlayerCommand puts the words together, StartProgram spawns them, and a failure becomes a
 * message and nullopt. The resulting MediaPlayerProcess holds the child's pid; its destructor,
 * move assignment and Terminate go through Ended, which reaps the child without blocking.
 */
#include "playback/MediaPlayer.h"

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "playback/MidiOutput.h"
#include "shell/Profile.h"
#include "shell/UiPort.h"

extern char** environ;

namespace keyloom {

std::string MidPathOfSettings(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    // Guards the subtraction below, which would wrap around for a shorter path: "AB" gives "MID".
    if (settingsPath.size() < 3) return "MID";
    return settingsPath.substr(0, settingsPath.size() - 3) + "MID";
}

std::vector<std::string> SplitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : command) {
        // A quote only toggles the state and is not stored, so it may stand inside a word: a"b c"d
        // gives the one word ab cd.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;  // "" is an empty word
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The last word has no blank after it to push it; a quote left open also ends here, with its
    // blanks kept.
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::vector<std::string> PlayerWords(const Profile& profile) {
    std::vector<std::string> words = SplitCommandWords(profile.Get("KLX", "Player"));
    // A command that starts with an empty quoted word names no program, so it gets the default
    // too.
    if (!words.empty() && !words.front().empty()) return words;
    words = {kDefaultPlayerProgram, "-n", "-i", "-q"};
    const std::string soundFont = FindSoundFont(profile);
    if (!soundFont.empty()) words.push_back(soundFont);
    return words;
}

std::vector<std::string> MediaPlayerCommand(const Profile& profile, const std::string& settingsPath) {
    std::vector<std::string> argv = PlayerWords(profile);
    const std::string midPath = MidPathOfSettings(settingsPath);
    if (!midPath.empty()) argv.push_back(midPath);
    return argv;
}

std::string PlayerNotAvailableText(const std::string& program) {
    return "Program '" + program +
           "' is not available. Check if you have this program (the MIDI player set under Player), and if it's "
           "in your PATH";
}

MediaPlayerProcess::~MediaPlayerProcess() { (void)Ended(); }

// The source is left with pid -1, for which Ended answers true at once, so only the new object
// waits for or signals the child.
MediaPlayerProcess::MediaPlayerProcess(MediaPlayerProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), ended_(other.ended_), status_(other.status_) {}

MediaPlayerProcess& MediaPlayerProcess::operator=(MediaPlayerProcess&& other) noexcept {
    if (this != &other) {
        (void)Ended();
        pid_ = std::exchange(other.pid_, -1);
        ended_ = other.ended_;
        status_ = other.status_;
    }
    return *this;
}

void MediaPlayerProcess::Terminate() {
    // Ended must come before the signal: once a child is reaped, its pid may belong to another
    // process.
    if (Ended()) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
            status_ = status;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool MediaPlayerProcess::Ended() {
    // waitpid takes -1 as any child and 0 as any child in the process group, so it must not run
    // without a real pid.
    if (pid_ <= 0 || ended_) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    // r < 0 (ECHILD): the program is no longer ours to wait for; it has ended.
    ended_ = true;
    status_ = r == pid_ ? status : 0;
    return true;
}

std::expected<MediaPlayerProcess, int> StartProgram(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return std::unexpected(ENOENT);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow argv's strings, which stay alive and unchanged through the spawn call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return std::unexpected(ENOMEM);
    // The player gets no terminal input: it must not read what is typed at
    // the terminal that started the program.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the result is passed on and errno is not
    // consulted.
    const int error = posix_spawnp(&pid, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return std::unexpected(error);
    return MediaPlayerProcess(pid);
}

std::optional<MediaPlayerProcess> StartMediaPlayer(const Profile& profile, const std::string& settingsPath,
                                                   UiPort& ui) {
    const std::vector<std::string> argv = MediaPlayerCommand(profile, settingsPath);
    auto started = StartProgram(argv);
    if (!started) {
        ShowMessage(ui, PlayerNotAvailableText(argv.empty() ? kDefaultPlayerProgram : argv.front()), kPlayMidTitle,
                    MsgIcon::Information);
        return std::nullopt;
    }
    return std::move(*started);
}

}  // namespace keyloom
