/*
 * Takes the open title through its checks and the options dialog, then builds the file's bytes and
 * writes them. MakeMidFile returns early with its own outcome at each step that fails, and hands
 * over to WriteMidFile only when there are texts to write.
 */
#include "midifile/MidExport.h"

#include "model/Title.h"
#include "notation/Recalc.h"
#include "playback/Performance.h"
#include "shell/FileUtil.h"
#include "shell/Shell.h"

namespace keyloom {

ExportResult WriteMidFile(const Piece& piece, UiPort& ui, const ExportSettings& settings, const ExportTexts& texts) {
    ExportResult result{ExportOutcome::Written, MidFilePath(piece)};
    ui.SetHintLine(kMakingMidText);
    ui.SetBusy(true);
    auto bytes = BuildMidFile(piece, settings, texts);
    if (!bytes) {
        // Hint and busy state are cleared before the message appears, so neither stays on while
        // the user reads it.
        ui.SetHintLine("");
        ui.SetBusy(false);
        ShowMessage(ui, UnwritableItemText(bytes.error()), "", MsgIcon::Exclamation);
        result.outcome = ExportOutcome::Unwritable;
        return result;
    }
    auto written = WriteFileAtomically(result.path, *bytes);
    ui.SetHintLine("");
    ui.SetBusy(false);
    if (!written) {
        ShowError(ui, written.error());
        result.outcome = ExportOutcome::WriteFailed;
    }
    return result;
}

ExportResult MakeMidFile(Piece& piece, UiPort& ui, const MidFileDialog& dialog) {
    if (!piece.titleOpen) {
        ui.MessageBox(kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation, MsgButtons::Ok);
        return {ExportOutcome::NoTitle, {}};
    }
    WarnIfRecalcNeeded(piece, ui);
    // Worked out before the preparation, so the later early returns can still report the path.
    const std::string path = MidFilePath(piece);
    if (!PrepareForExport(piece, ui)) return {ExportOutcome::OutOfBalance, path};
    ExportSettings settings = ReadBackExportSettings(path);
    MidFileOptions options = MidFileOptionsFor(settings, piece.settings.description);
    // An empty dialog function counts as Abort, since calling it would throw.
    const MidFileButton button = dialog ? dialog(options) : MidFileButton::Abort;
    auto texts = ApplyMidFileChoice(button, options, settings);
    if (!texts) return {ExportOutcome::Aborted, path};
    return WriteMidFile(piece, ui, settings, *texts);
}

}  // namespace keyloom
