#pragma once
// File, "&Make .MID file..." (mnuFilMid): writes the open title as a
// Standard MIDI File NAME.MID in its title directory, from the performance
// copy prepared for export, with the options of frmMidFile. Runs on the UI
// thread from the command to the written file in one go.
#include <functional>
#include <string>

#include "midifile/MidFile.h"
#include "midifile/MidFileOptions.h"
#include "model/Piece.h"
#include "shell/UiPort.h"

namespace keyloom {

inline constexpr const char* kMakingMidText = "Making .Mid file...";

// Shows frmMidFile modally with `options` filled and returns the button that
// closed it, leaving the fields as typed. OK closes it only once
// CheckMidFileOptions passes (it keeps the dialog open otherwise).
using MidFileDialog = std::function<MidFileButton(MidFileOptions& options)>;

enum class ExportOutcome {
    Written,       // the file is complete at `path`
    NoTitle,       // "No file has yet been opened"
    OutOfBalance,  // "Tracks out of balance"
    Aborted,       // Abort in the dialog (or OK with a refused field): nothing written
    Unwritable,    // a duration no delta time can carry: nothing written
    WriteFailed,   // reported through ShowError; the previous file is as it was
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::NoTitle;
    std::string path;  // the .MID file, once known
};

// The whole command: the open-title check, the recalc-needed warning, the
// preparation for export, the read-back of the previous file, the dialog,
// then the file built in memory and put in place in one step (a crash or a
// full disk never leaves a partial file; the old one stays until the new one
// is complete). The hint line shows "Making .Mid file..." with the busy
// pointer while it is built and written, and is cleared at the end.
ExportResult MakeMidFile(Piece& piece, UiPort& ui, const MidFileDialog& dialog);

// The writing alone (from step "Making .Mid file..." on), for callers that
// have the settings and texts already: builds, writes and reports.
ExportResult WriteMidFile(const Piece& piece, UiPort& ui, const ExportSettings& settings, const ExportTexts& texts);

}  // namespace keyloom
