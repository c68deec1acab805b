#pragma once
// The record of the options dialog frmMidFile ("Create .Mid File"): its
// field texts as the window shows them, how they are filled, the checks of
// its OK button and what OK, Cancel and Abort leave for the export. The
// window only mirrors these texts (converting Latin-1 at its boundary) and
// calls these functions.
#include <optional>
#include <string>

#include "midifile/MidFile.h"

namespace keyloom {

inline constexpr const char* kMidFileCaption = "Create .Mid File";
inline constexpr int kMaxCopyrightLength = 255;  // characters txtCopyright takes
inline constexpr int kMaxDivision = 32767;
inline constexpr const char* kAbortResult = "abort";

// The fields of frmMidFile, texts in Latin-1.
struct MidFileOptions {
    std::string txtMidTempo;   // "Adjust Tempo": exportDivision
    std::string txtPatch;      // "Patch (1-128)"
    std::string txtReverb;     // "Reverb Depth (0-127)"
    std::string txtVolume;     // "Volume (0-127)"
    std::string txtCopyright;  // "Copyright", at most 255 characters
    std::string txtTitle;      // "Title and General Description", several lines
};

// The buttons that close the dialog.
enum class MidFileButton { Ok, Cancel, Abort };

// The field whose value OK refused; the dialog puts the focus on it and
// stays open, without a message.
enum class MidFileField { Patch, Reverb, Volume, MidTempo };

// The fields as the dialog opens: the numbers in decimal without blanks, the
// copyright found in the previous file or else "Copyright " + the copyright
// sign (Latin-1 169) + a blank, and the title's description with every CR LF
// pair as one blank.
MidFileOptions MidFileOptionsFor(const ExportSettings& settings, const std::string& description);

// The spin control beside Adjust Tempo: the upper arrow adds 1 ("faster"),
// the lower subtracts 1 ("slower"), from the number the text begins with.
void SpinMidTempo(MidFileOptions& options, int step);

// The checks of OK, in order: Patch 1 to 128, Reverb Depth 0 to 127, Volume
// 0 to 127, Adjust Tempo 1 to 32767 (a division of 0 or less would make the
// file invalid). A value is the number the text begins with (0 when it does
// not begin with one). nullopt when all pass.
std::optional<MidFileField> CheckMidFileOptions(const MidFileOptions& options);

// The dialog result text the button leaves: "abort" for Abort, else empty.
std::string MidFileDialogResult(MidFileButton button);

// What the export goes on with. OK (after the checks passed): the four
// numbers, each the nearest whole number, into `settings`, and the Copyright
// and Title fields as they stand. Cancel: `settings` unchanged and no texts.
// nullopt for Abort, and for OK when a check fails.
std::optional<ExportTexts> ApplyMidFileChoice(MidFileButton button, const MidFileOptions& options,
                                              ExportSettings& settings);

}  // namespace keyloom
