#pragma once
// One function per klx subcommand, each in its own file.
#include "cli/Cli.h"

namespace keyloom::cli {

Subcommand RecalcSubcommand();   // RecalcCommand.cpp
Subcommand InfoSubcommand();     // InfoCommand.cpp
Subcommand ExportSubcommand();   // ExportCommand.cpp
Subcommand PlaySubcommand();     // PlayCommand.cpp
Subcommand RenderSubcommand();   // RenderCommand.cpp
Subcommand OutputsSubcommand();  // OutputsCommand.cpp

}  // namespace keyloom::cli
