/*
 * Builds the table of subcommands once, on the first call, and hands out the same list afterwards.
 */
#include "cli/Commands.h"

namespace keyloom::cli {

const std::vector<Subcommand>& KlxSubcommands() {
    static const std::vector<Subcommand> subs = {
        RecalcSubcommand(), InfoSubcommand(),   ExportSubcommand(),
        PlaySubcommand(),   RenderSubcommand(), OutputsSubcommand(),
    };
    return subs;
}

}  // namespace keyloom::cli
