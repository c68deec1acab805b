#pragma once
// The command-line subcommands of klx and klxlink. They never open a window:
// messages go to standard error, one line each. Exit codes: 0 success, 1 the
// operation stopped with a message, 2 a usage error.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "shell/UiPort.h"

namespace keyloom::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;

// The UiPort of the command line: every message becomes one line on the
// error stream; questions get their default answer (No, cancel); progress
// texts are not shown.
class ConsoleUi : public SilentUi {
public:
    explicit ConsoleUi(std::ostream& err) : err_(err) {}
    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    int messageCount() const { return count_; }

private:
    std::ostream& err_;
    int count_ = 0;
};

// The arguments after the subcommand's name, with the options every
// subcommand shares already taken out.
struct Invocation {
    std::vector<std::string> args;
    std::string dataDirectory;  // --data-dir, or "" for the profile's choice
    std::ostream& out;
    std::ostream& err;
};

struct Subcommand {
    std::string name;
    std::string synopsis;  // e.g. "recalc TITLE [--tracks 1,3,5]"
    std::string summary;   // one line
    std::function<int(Invocation&)> run;
};

// The subcommands of klx, in the order `klx --help` lists them.
const std::vector<Subcommand>& KlxSubcommands();

// Runs klx with arguments (argv without the program name). Returns the exit code.
int RunKlx(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Prints the usage of a program and its subcommands.
void PrintUsage(const std::string& program, const std::vector<Subcommand>& subs, std::ostream& out);

}  // namespace keyloom::cli
