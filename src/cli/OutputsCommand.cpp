#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand OutputsSubcommand() {
    return PendingSubcommand("outputs", "outputs", "Lists the MIDI outputs: synth, alsa:PORT, log:FILE.");
}

}  // namespace keyloom::cli
