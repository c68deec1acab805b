#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand ExportSubcommand() {
    return PendingSubcommand("export", "export TITLE [--patch N] [--volume N] [--reverb N] [--division N] [--copyright TEXT] [--description TEXT]", "Writes the title as a Standard MIDI File in its title directory.");
}

}  // namespace keyloom::cli
