// klx: with no arguments the entry screen; with a subcommand, the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return keyloom::cli::RunKlx(args, std::cout, std::cerr);
}
