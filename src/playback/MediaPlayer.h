#pragma once
// Miscellaneous, "&Play .Mid File": the .MID file that the export wrote for
// the open title is handed to an external player program. The player is the
// profile's command ("KLX", "Player"), or else Debian's fluidsynth command
// with the SoundFont the built-in synthesizer uses. The program is started
// directly with the file as its last argument, never through a shell, so no
// text of a title or of the profile can change what is run or which file it
// gets. Starting returns at once; the window waits for the end by polling,
// staying responsive meanwhile.
#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyloom {

class Profile;
class UiPort;

inline constexpr const char* kPlayMidTitle = "Play .MID File";
inline constexpr const char* kDefaultPlayerProgram = "fluidsynth";

// The exported file of a title: the settings file's path with its last three
// characters replaced by "MID" (".../SONG.PLY/SONG.PLY" gives
// ".../SONG.PLY/SONG.MID"); "" when no title has been opened or created.
std::string MidPathOfSettings(const std::string& settingsPath);

// Splits a command into its words at blanks and tabs. A word may be put in
// double quotes to hold blanks ("/opt/my player/play" -f); nothing else is
// special: no variables, no globbing, no redirection.
std::vector<std::string> SplitCommandWords(std::string_view command);

// The words of the player command without the file: the profile's ("KLX",
// "Player") when it holds any word, else "fluidsynth -n -i -q SOUNDFONT"
// (no MIDI input, no shell, quiet: it plays the file and ends), the
// SoundFont found as the built-in synthesizer finds it and left out when
// there is none.
std::vector<std::string> PlayerWords(const Profile& profile);

// The full argument vector: PlayerWords, then the .MID path of the settings
// file when there is one (without an argument when no title is open).
std::vector<std::string> MediaPlayerCommand(const Profile& profile, const std::string& settingsPath);

// "Program 'NAME' is not available. Check if you have this program (the MIDI
// player set under Player), and if it's in your PATH"
std::string PlayerNotAvailableText(const std::string& program);

// A started program, until it has ended. Move-only.
class MediaPlayerProcess {
public:
    MediaPlayerProcess() = default;
    explicit MediaPlayerProcess(pid_t pid) : pid_(pid) {}
    // Collects the program's exit when it has ended; a program that still
    // runs is left running (the window always waits for its end first).
    ~MediaPlayerProcess();
    MediaPlayerProcess(MediaPlayerProcess&& other) noexcept;
    MediaPlayerProcess& operator=(MediaPlayerProcess&& other) noexcept;
    MediaPlayerProcess(const MediaPlayerProcess&) = delete;
    MediaPlayerProcess& operator=(const MediaPlayerProcess&) = delete;

    // Asks without waiting (waitpid with WNOHANG) whether the program has
    // ended; true once it has (and for a process that was never started).
    bool Ended();
    // Ends a program that still runs (SIGTERM, then SIGKILL if it has not
    // ended within two seconds) and collects its exit. For a program that
    // would otherwise outlive klx, such as a player with no window of its own.
    void Terminate();
    // The wait status of the ended program (as waitpid gives it); 0 before.
    int waitStatus() const { return status_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Starts `argv` (argv[0] looked up in PATH unless it holds a "/") with
// posix_spawnp, standard input from /dev/null. The error is the errno value
// (ENOENT when the program is not found, EACCES when it cannot be run).
std::expected<MediaPlayerProcess, int> StartProgram(const std::vector<std::string>& argv);

// The command: starts the player on the title's .MID file. When it cannot be
// started, shows PlayerNotAvailableText with the program's name (information
// icon, OK, title "Play .MID File") and gives nullopt. No check is made that
// the file exists: the player reports a missing file itself.
std::optional<MediaPlayerProcess> StartMediaPlayer(const Profile& profile, const std::string& settingsPath,
                                                   UiPort& ui);

}  // namespace keyloom
