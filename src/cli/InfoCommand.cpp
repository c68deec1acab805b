#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand InfoSubcommand() {
    return PendingSubcommand("info", "info TITLE [--json]", "Shows a title's settings, its item counts and track totals, and whether the tracks are in balance.");
}

}  // namespace keyloom::cli
