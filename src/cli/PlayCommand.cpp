#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand PlaySubcommand() {
    return PendingSubcommand("play", "play TITLE [--start L] [--end L] [--suppress 2,5] [--output NAME]", "Plays the title; the space bar or Ctrl-C stops it.");
}

}  // namespace keyloom::cli
