// klx outputs: the MIDI outputs by the names that --output and the
// profile's "Output" take, one per line.
#include <ostream>

#include "cli/Commands.h"
#include "playback/MidiOutput.h"

namespace keyloom::cli {

namespace {
int RunOutputs(Invocation& inv) {
    if (!inv.args.empty()) {
        inv.err << "klx: outputs: unexpected argument '" << inv.args[0] << "'\nUsage: klx outputs\n";
        return kExitUsage;
    }
    for (const auto& name : ListMidiOutputs()) inv.out << name << "\n";
    return kExitOk;
}
}  // namespace

Subcommand OutputsSubcommand() {
    return {"outputs", "outputs", "Lists the MIDI outputs: synth, alsa:PORT, log:FILE.", RunOutputs};
}

}  // namespace keyloom::cli
