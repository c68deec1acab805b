// klx: with no arguments the entry screen; with a subcommand, the command
// line, which never needs a display.
#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "entry/ui/frmKLX.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "shell/ui/QtUi.h"

namespace {

int RunWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    keyloom::ui::QtUi startUi;
    try {
        // 1-3. The start-up values of the shell.
        keyloom::ShellState shell = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());
        // 4. The help file; without it the program goes on without help.
        const char* path = std::getenv("PATH");
        if (!keyloom::FindHelpFile(shell, path ? path : ""))
            keyloom::ShowMessage(startUi, keyloom::HelpFileMissingText(shell), keyloom::kHelpFileMissingTitle,
                                 keyloom::MsgIcon::Exclamation);
        // 5. The entry screen and its loading.
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        keyloom::ui::frmKLX window(shell, profile);
        window.Load();
        window.show();
        return app.exec();
    } catch (const std::bad_alloc&) {
        keyloom::ShowError(startUi, ENOMEM);
    } catch (const std::exception& e) {
        std::cerr << "klx: " << e.what() << "\n";
        keyloom::ShowError(startUi, EIO);
    }
    return 1;
}

// True when Qt can find a display to open the window on.
bool HaveDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) {
        if (!HaveDisplay()) {
            std::cerr << "klx: no display to open the window on (klx --help lists the subcommands)\n";
            return keyloom::cli::kExitStopped;
        }
        return RunWindow(argc, argv);
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return keyloom::cli::RunKlx(args, std::cout, std::cerr);
}
