#pragma once
// The File operations on titles: the stored defaults, the save prompt, New,
// Open (with the rebuilding of a missing settings file), Save and Delete.
//
// A title NAME under the data directory D is the directory D/NAME.PLY; it
// holds the settings file D/NAME.PLY/NAME.PLY and the track files
// D/NAME.PLY/NAMExx (the name cut to six characters, xx the track number).
#include <functional>
#include <optional>
#include <string>

#include "model/Piece.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "shell/UiPort.h"

namespace keyloom {

// Texts of the File operations.
inline constexpr const char* kNoFileOpenText = "No file has yet been opened";
inline constexpr const char* kNoFileOpenTitle = "   ";
inline constexpr const char* kInvalidDirectoryText = "Invalid Directory";
inline constexpr const char* kTitleExistsText = "This title already exists";
inline constexpr const char* kTitleExistsTitle = "MKDIR";
inline constexpr const char* kNewTitlePrompt = "Enter name of new file (no Extension)";
inline constexpr const char* kBadTitleNameText =
    "A title name is one word of up to 64 characters, without /, \\ or . and without control characters";
inline constexpr const char* kBadTitleNameTitle = "New File";
inline constexpr const char* kOpenFilter = "Midi Files (*.PLY)|*.PLY|All Files (*.*)|*.*";
inline constexpr const char* kDeleteText =
    "Use your file manager to delete an individual track, the '.PLY' file, or the entire folder.";
inline constexpr const char* kDeleteTitle = "Delete File";
inline constexpr const char* kCaptionPrefix = "Keyloom - Current File Directory: ";

// What the File operations use besides the piece. All callbacks run on the
// UI thread, inside the operation.
struct TitleContext {
    UiPort& ui;
    ShellState& shell;       // dataDirectory: where New creates titles; Open changes it
    const Profile& profile;  // section "KLX": the stored defaults
    // Puts the settings path of a title just created or opened at the top of
    // the recent-titles list. May be empty.
    std::function<void(const std::string& settingsPath)> putOnRecentList;
    // Runs Recalc over the tracks of piece.trackSelection; false when it
    // stopped with a message. Used when a settings file is rebuilt from the
    // track files; when empty, a rebuilt title gets no timing.
    std::function<bool(Piece&)> recalc;
};

// The six stored defaults: profile section "KLX", keys "Nts", "Tracks",
// "Adjustment Factor", "Delay", "Actsen" and "Temadj"; a missing, empty or
// non-numeric key keeps the built-in value (2000, 16, and 2, 2090, 2196 and
// 9000 scaled by 1000 / GetTimerResolution(), halves to even).
SettingDefaults ReadSettingDefaults(const Profile& profile);

// Reads the stored defaults into piece.defaults and gives the current
// settings (adjustmentFactor, delay, activeSense, tempoAdjustment,
// numberOfTracks, itemsPerTrack) their values. At start-up and by New.
void LoadSettingDefaults(Piece& piece, const Profile& profile);

// Each of adjustmentFactor, itemsPerTrack, numberOfTracks, activeSense,
// delay and tempoAdjustment that is 0 takes its stored default.
void ApplyStoredDefaultsToZeros(PieceSettings& settings, const SettingDefaults& defaults);

// The save prompt: with unsaved changes and a title name known, asks "Do you
// wish to save the changes to NAME?" (title "Save File", Yes/No, stop icon);
// Yes saves, No clears unsavedChanges. Returns false only when the save was
// asked for and failed, so that the caller keeps the title (and its changes)
// instead of replacing it.
bool SavePrompt(Piece& piece, TitleContext& ctx);

// File, Save: writes the settings file NAME.PLY in the title directory as a
// whole (line 1 with savedDirectory = the data directory, then the timing
// table), replacing the old file only once the new one is complete. Hint
// line "Saving File NAME...", key line "Located in Directory DIR", the busy
// pointer meanwhile. On success clears unsavedChanges and the hint line; a
// failure is reported with ShowError and keeps unsavedChanges and the old
// file. Without an open title shows "No file has yet been opened".
bool SaveTitle(Piece& piece, TitleContext& ctx);

// File, New: the save prompt, then asks for the name (prompt "Enter name of
// new file (no Extension)", box title "Directory is " + the data directory),
// in capitals; an empty answer or Cancel ends it. A name that is not one
// directory name is refused and asked again. Creates the data directory when
// missing, then the title directory; an existing one shows "This title
// already exists" (title "MKDIR") and asks again. Then the title label shows
// the name, the settings path goes on the recent-titles list, the stored
// defaults are loaded (tempo "60", empty description) and the tables
// allocated. No file is written. Returns whether a title was created: the
// entry screen then switches to input mode with Tempo "60" and Track "1".
bool NewTitle(Piece& piece, TitleContext& ctx);

// File, Open, and a choice from the recent-titles list: the save prompt,
// then the file-open choice (filter "Midi Files (*.PLY)|*.PLY|All Files
// (*.*)|*.*") unless `recentPath` gives the settings file; Cancel ends it
// silently. Then OpenTitleFile. Returns whether a title is now open from the
// chosen file: the entry screen then switches to input mode, shows the tempo
// and gives the Tempo field the focus.
bool OpenTitle(Piece& piece, TitleContext& ctx, const std::optional<std::string>& recentPath = std::nullopt);

// Opens the title of `path` without asking anything. A path that contains
// ".PLY" but does not end with it (a track file or another file inside a
// title directory, or the title directory itself as "D/NAME.PLY/") first
// rebuilds the settings file from the track files. A path outside a title
// directory shows "Invalid Directory" and leaves the open title as it was.
// Reads line 1 (fields that read as 0 take the stored defaults; an empty
// file gives the defaults), makes the directory holding the title directory
// the data directory (caption "Keyloom - Current File Directory: " + it),
// allocates the tables and stores every item group with StoreTiming. Returns
// whether the title is now open.
bool OpenTitleFile(Piece& piece, TitleContext& ctx, const std::string& path);

// Rebuilds the settings file of the title directory that `path` lies in:
// default settings (tempo "60", empty description), tables allocated, every
// track recalculated from its track file, then saved as NAME.PLY. On return
// piece.settingsPath names the rebuilt file. Returns whether it was saved.
bool RebuildSettingsFile(Piece& piece, TitleContext& ctx, const std::string& path);

// File, Delete: nothing is deleted; tells the user how to delete.
void DeleteTitle(const Piece& piece, UiPort& ui);

// Where a path lies: the title directory (up to and including the last
// ".PLY" followed by "/"), the name of the directory without ".PLY", and the
// file name after it ("" for the directory itself). nullopt when the path
// holds no ".PLY/" or the file lies deeper down.
struct TitleLocation {
    std::string titleDirectory;
    std::string directoryTitle;
    std::string fileName;
};
std::optional<TitleLocation> LocateTitle(const std::string& path);

}  // namespace keyloom
