/*
 * Turns the arguments of klx into a call of one subcommand. RunKlx answers the help and version
 * requests itself, looks the first argument up in the subcommand table, takes the shared options
 * out of the rest and passes what remains on in an Invocation, whose run function supplies the
 * exit code. ConsoleUi puts messages on the error stream, so normal output stays free of them.
 */
#include "cli/Cli.h"

#include <ostream>

namespace keyloom::cli {

MsgResult ConsoleUi::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                MsgButtons buttons) {
    ++count_;
    std::string line = text;
    // Each CR and each LF becomes one space, so a CR LF pair leaves two, and the message stays on
    // one line.
    for (auto& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    // A blank title (some messages have one of three blanks) names the program instead.
    const bool blank = title.find_first_not_of(' ') == std::string::npos;
    err_ << (blank ? std::string("klx") : title) << ": " << line << "\n";
    // The base class picks the answer; it gets the original text, line breaks included.
    return SilentUi::MessageBox(text, title, icon, buttons);
}

void PrintUsage(const std::string& program, const std::vector<Subcommand>& subs, std::ostream& out) {
    out << "Usage: " << program << " [SUBCOMMAND [ARGUMENTS]]\n\n";
    out << "With no subcommand " << program << " opens its window.\n";
    if (!subs.empty()) {
        out << "\nSubcommands (no window is opened):\n";
        for (const auto& s : subs) out << "  " << program << " " << s.synopsis << "\n      " << s.summary << "\n";
    }
    out << "\nOptions of every subcommand:\n"
           "  --data-dir DIR   the directory that holds the titles (default: the profile's\n"
           "                   \"File Path\", else ~/Keyloom)\n"
           "\nThe profile is $KEYLOOM_PROFILE, else $XDG_CONFIG_HOME/keyloom/profile.ini.\n"
           "A TITLE is a title directory (NAME.PLY), its settings file, or a NAME under the\n"
           "data directory.\n";
}

namespace {
// Takes the shared options out of args; false with a message on a usage error.
bool TakeSharedOptions(std::vector<std::string>& args, std::string& dataDirectory, std::ostream& err) {
    // i moves on only past an argument that is kept: after an erase the next one already sits at
    // index i. If the option is repeated, the last directory wins.
    for (size_t i = 0; i < args.size();) {
        if (args[i] == "--data-dir") {
            if (i + 1 >= args.size()) {
                err << "klx: --data-dir needs a directory\n";
                return false;
            }
            dataDirectory = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (args[i].rfind("--data-dir=", 0) == 0) {
            // 11 is the length of "--data-dir=". Nothing after the sign gives an empty directory,
            // the same as leaving the option out.
            dataDirectory = args[i].substr(11);
            args.erase(args.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return true;
}
}  // namespace

int RunKlx(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    const auto& subs = KlxSubcommands();
    if (argsIn.empty() || argsIn[0] == "--help" || argsIn[0] == "-h" || argsIn[0] == "help") {
        PrintUsage("klx", subs, out);
        return kExitOk;
    }
    if (argsIn[0] == "--version") {
        out << "klx (Keyloom) 6.1\n";
        return kExitOk;
    }
    for (const auto& s : subs) {
        if (s.name != argsIn[0]) continue;
        std::vector<std::string> args(argsIn.begin() + 1, argsIn.end());
        // Help is looked for in every position before anything is parsed or run, so "klx info NAME
        // --help" never opens the title.
        for (const auto& a : args) {
            if (a == "--help" || a == "-h") {
                out << "Usage: klx " << s.synopsis << "\n" << s.summary << "\n";
                return kExitOk;
            }
        }
        // The shared options are removed from the Invocation's own copy, so run sees only the
        // subcommand's arguments.
        Invocation inv{args, "", out, err};
        if (!TakeSharedOptions(inv.args, inv.dataDirectory, err)) return kExitUsage;
        return s.run(inv);
    }
    err << "klx: unknown subcommand '" << argsIn[0] << "' (klx --help lists them)\n";
    return kExitUsage;
}

}  // namespace keyloom::cli
