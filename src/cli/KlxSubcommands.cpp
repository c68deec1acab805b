#include "cli/Cli.h"

namespace keyloom::cli {

const std::vector<Subcommand>& KlxSubcommands() {
    static const std::vector<Subcommand> subs = {};
    return subs;
}

}  // namespace keyloom::cli
