#pragma once
// The TITLE argument of the command-line subcommands: a title directory
// (NAME.PLY), its settings file, or a bare NAME under the data directory.
#include <expected>
#include <functional>
#include <iosfwd>
#include <string>

#include "cli/Cli.h"
#include "model/Piece.h"
#include "notation/TimingState.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "shell/UiPort.h"

namespace keyloom::cli {

// The settings file a TITLE argument names, as an absolute path (the file
// itself may be missing when its title directory exists), or the message
// to print. In order: an existing file; an existing title directory
// (…/NAME.PLY, its settings file NAME.PLY inside); a bare name (no "/")
// under `dataDirectory`, as typed or in capitals, with or without ".PLY".
std::expected<std::string, std::string> ResolveTitleArgument(const std::string& arg,
                                                             const std::string& dataDirectory);

// A title opened for a subcommand, without a window.
struct CommandTitle {
    Piece piece;
    ShellState shell;
};

// Resolves `arg` and opens the title through OpenTitleFile with the stored
// defaults of `profile`: a title directory without its settings file first
// rebuilds it from the track files with `recalcAll` (all tracks). Messages
// go to `ui`; a resolution failure is printed to `err` as "klx: MESSAGE".
// `dataDirectory` empty means the profile's choice (GetDataDirectory).
// Returns whether the title is open.
bool OpenTitleForCommand(const std::string& arg, const std::string& dataDirectory, const Profile& profile,
                         UiPort& ui, std::ostream& err, CommandTitle& title,
                         const std::function<bool(Piece&)>& recalcAll);

// What a subcommand works with: the profile, the console's UI port, the
// title it opened and the timing state that Recalc keeps.
struct CommandSession {
    explicit CommandSession(std::ostream& err) : profile(Profile::DefaultPath()), ui(err) {}
    Profile profile;
    ConsoleUi ui;
    CommandTitle title;
    TimingState state;

    // Recalc over piece.trackSelection, speaking through this session's UI port.
    bool RecalcSelected(Piece& piece);
    // OpenTitleForCommand with this session's profile and UI port.
    bool Open(const std::string& arg, const Invocation& inv);
};

}  // namespace keyloom::cli
