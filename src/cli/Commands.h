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

// A subcommand whose operation has not come yet: listed, but says so.
Subcommand PendingSubcommand(const std::string& name, const std::string& synopsis, const std::string& summary);

}  // namespace keyloom::cli
