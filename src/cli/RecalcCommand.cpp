#include "cli/Commands.h"

namespace keyloom::cli {

Subcommand RecalcSubcommand() {
    return PendingSubcommand("recalc", "recalc TITLE [--tracks 1,3,5]", "Recalculates the tracks of a title and saves it.");
}

}  // namespace keyloom::cli
