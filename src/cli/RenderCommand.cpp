#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand RenderSubcommand() {
    return PendingSubcommand("render", "render TITLE -o FILE.wav [--soundfont F]", "Renders the title through the built-in synthesizer into a WAV file.");
}

}  // namespace keyloom::cli
