// klxlink: plays a series of saved titles.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only the first argument is looked at; anything else, or no argument at all, ends with the
    // message and exit code 1.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        keyloom::cli::PrintUsage("klxlink", {}, std::cout);
        return 0;
    }
    std::cerr << "klxlink: the link window is not available yet (klxlink --help)\n";
    return 1;
}
