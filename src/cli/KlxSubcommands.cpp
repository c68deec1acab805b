#include <ostream>

#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand PendingSubcommand(const std::string& name, const std::string& synopsis, const std::string& summary) {
    return {name, synopsis, summary + " (not available yet)", [name](Invocation& inv) {
                inv.err << "klx: " << name << " is not available yet\n";
                return kExitStopped;
            }};
}

const std::vector<Subcommand>& KlxSubcommands() {
    static const std::vector<Subcommand> subs = {
        RecalcSubcommand(), InfoSubcommand(),   ExportSubcommand(),
        PlaySubcommand(),   RenderSubcommand(), OutputsSubcommand(),
    };
    return subs;
}

}  // namespace keyloom::cli
