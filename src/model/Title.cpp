/*
 * Creates, opens, rebuilds and saves titles, keeping the piece, the data directory and the
 * window's labels in step. New and open first settle unsaved changes, then find the title's name
 * and directory, and then replace settings and tables through StartTitle. Opening feeds the parsed
 * groups one by one to StoreTiming; a path to another file inside a title directory first has the
 * settings file rebuilt and then loads it. piece.defaults must be filled before a title is opened,
 * since it replaces missing settings; NewTitle reads it afresh.
 */
#include "model/Title.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sys/stat.h>

#include "model/SettingsFile.h"
#include "model/TrackFile.h"
#include "shell/FileUtil.h"
#include "shell/Text.h"

namespace keyloom {

namespace {

// LocateTitle counts on these four characters in its offsets, and the comparisons are
// case-sensitive.
constexpr const char* kTitleExtension = ".PLY";

// Cuts off any fraction, so callers round first. The limits are checked before the cast, which
// would be undefined for a value outside T.
template <typename T>
T Limited(double v) {
    if (!std::isfinite(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// The built-in value scaled by the timer resolution, halves to even.
template <typename T>
T BuiltIn(double base) {
    // A resolution of 500 doubles 2090 to 4180; one of 800 turns 2 into 2.5, which is stored as 2.
    return Limited<T>(std::nearbyint(1000.0 / GetTimerResolution() * base));
}

// Leaves value untouched when the entry is not numeric, so the caller must put the fallback there
// first.
template <typename T>
void FromProfile(const Profile& profile, const char* key, T& value) {
    const std::string text = profile.Get("KLX", key);
    if (IsNumeric(text)) value = Limited<T>(std::nearbyint(NumericValue(text)));
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Settings of a title that has no line 1 of its own: the stored defaults,
// tempo "60", an empty description.
PieceSettings DefaultSettings(const SettingDefaults& d) {
    // savedDirectory stays empty here; SaveTitle fills it in.
    PieceSettings s;
    s.tempo = "60";
    s.description.clear();
    s.reservedFlag = "N";
    s.itemsPerTrack = d.itemsPerTrack;
    s.numberOfTracks = d.numberOfTracks;
    s.adjustmentFactor = d.adjustmentFactor;
    s.delay = d.delay;
    s.activeSense = d.activeSense;
    s.tempoAdjustment = d.tempoAdjustment;
    return s;
}

// Everything of the previous title goes before the new one's tables are
// made, so that a failed allocation never leaves its tables in use.
void ReleaseTitleTables(Piece& piece) {
    piece.pitchCode.Resize(0, 0);
    piece.duration.Resize(0, 0);
    piece.velocity.Resize(0, 0);
    piece.barNumber.Resize(0, 0);
    piece.itemCount.Resize(0);
    piece.itemPointer.Resize(0);
    piece.rangeStart.Resize(0, 0);
    piece.rangeEnd.Resize(0, 0);
    piece.trackTotal.Resize(0);
    piece.locationTable.Resize(0, 0);
    piece.playEnd.Resize(0);
    piece.fullEnd.Resize(0);
    piece.performancePitch.Resize(0, 0);
    piece.performanceDuration.Resize(0, 0);
    piece.performanceVelocity.Resize(0, 0);
    piece.playPosition.Resize(0);
    piece.countdown.Resize(0);
    piece.tablesAllocated = false;
}

// Replaces the title's settings, flags and tables. False (and no title open)
// when the tables cannot be made.
bool StartTitle(Piece& piece, UiPort& ui, const PieceSettings& settings) {
    // The settings go in first because AllocateTimingTable takes its sizes from them. titleOpen is
    // set to false on failure but never to true here; that is left to the callers.
    piece.settings = settings;
    piece.unsavedChanges = false;
    piece.capacityReached = false;
    piece.preparedFlag.clear();
    piece.trackSelection = AllTracks(settings.numberOfTracks);
    piece.suppressionMask = AllTracks(settings.numberOfTracks);
    piece.currentTrack = 1;
    ReleaseTitleTables(piece);
    if (!AllocateTimingTable(piece, ui)) {
        piece.titleOpen = false;
        return false;
    }
    return true;
}

void SetDataDirectory(TitleContext& ctx, const std::string& titleDirectory) {
    ctx.shell.dataDirectory = DirectoryOf(titleDirectory);
    ctx.ui.SetCaption(kCaptionPrefix + ctx.shell.dataDirectory);
}

}  // namespace

// Each built-in value is set before its profile entry is tried. Four of them are scaled by the
// timer resolution; a stored entry is taken as it stands, without scaling.
SettingDefaults ReadSettingDefaults(const Profile& profile) {
    SettingDefaults d;
    d.itemsPerTrack = 2000;
    FromProfile(profile, "Nts", d.itemsPerTrack);
    d.numberOfTracks = 16;
    FromProfile(profile, "Tracks", d.numberOfTracks);
    d.adjustmentFactor = BuiltIn<int16_t>(2);
    FromProfile(profile, "Adjustment Factor", d.adjustmentFactor);
    d.delay = BuiltIn<int16_t>(2090);
    FromProfile(profile, "Delay", d.delay);
    d.activeSense = BuiltIn<int16_t>(2196);
    FromProfile(profile, "Actsen", d.activeSense);
    d.tempoAdjustment = BuiltIn<int32_t>(9000);
    FromProfile(profile, "Temadj", d.tempoAdjustment);
    return d;
}

void LoadSettingDefaults(Piece& piece, const Profile& profile) {
    piece.defaults = ReadSettingDefaults(profile);
    const SettingDefaults& d = piece.defaults;
    piece.settings.adjustmentFactor = d.adjustmentFactor;
    piece.settings.delay = d.delay;
    piece.settings.activeSense = d.activeSense;
    piece.settings.tempoAdjustment = d.tempoAdjustment;
    piece.settings.numberOfTracks = d.numberOfTracks;
    piece.settings.itemsPerTrack = d.itemsPerTrack;
}

// The parser gives 0 for a missing or unreadable number, so 0 counts as "not given", and a 0
// written in the file is replaced as well. Text fields such as tempo are not touched.
void ApplyStoredDefaultsToZeros(PieceSettings& s, const SettingDefaults& d) {
    if (s.adjustmentFactor == 0) s.adjustmentFactor = d.adjustmentFactor;
    if (s.itemsPerTrack == 0) s.itemsPerTrack = d.itemsPerTrack;
    if (s.numberOfTracks == 0) s.numberOfTracks = d.numberOfTracks;
    if (s.activeSense == 0) s.activeSense = d.activeSense;
    if (s.delay == 0) s.delay = d.delay;
    if (s.tempoAdjustment == 0) s.tempoAdjustment = d.tempoAdjustment;
}

// True means the caller may replace the open title. False comes only from a save that was asked
// for and failed, which stops New or Open while the changes are still in memory.
bool SavePrompt(Piece& piece, TitleContext& ctx) {
    if (!piece.unsavedChanges || piece.titleName.empty()) return true;
    const MsgResult r = ctx.ui.MessageBox("Do you wish to save the changes to " + piece.titleName + "?",
                                          "Save File", MsgIcon::Stop, MsgButtons::YesNo);
    if (r == MsgResult::Yes) return SaveTitle(piece, ctx);
    piece.unsavedChanges = false;
    return true;
}

bool SaveTitle(Piece& piece, TitleContext& ctx) {
    UiPort& ui = ctx.ui;
    if (!piece.titleOpen) {
        ShowMessage(ui, kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation);
        return false;
    }
    ui.SetHintLine("Saving File " + piece.titleName + "...");
    ui.SetKeyLine("Located in Directory " + ctx.shell.dataDirectory);
    ui.SetBusy(true);
    // Has to be set before BuildSettingsFile, which writes the settings as they are.
    piece.settings.savedDirectory = ctx.shell.dataDirectory;
    const std::string path = JoinPath(piece.titleDirectory, piece.titleName + kTitleExtension);
    // The whole file is made in memory and replaces the old one in one step.
    auto written = WriteFileAtomically(path, BuildSettingsFile(piece));
    ui.SetBusy(false);
    ui.SetHintLine("");
    // On failure unsavedChanges and settingsPath keep their values, so SavePrompt will ask again.
    if (!written) {
        ShowError(ui, written.error());
        return false;
    }
    piece.settingsPath = path;
    piece.unsavedChanges = false;
    return true;
}

bool NewTitle(Piece& piece, TitleContext& ctx) {
    UiPort& ui = ctx.ui;
    if (!SavePrompt(piece, ctx)) return false;
    std::string name, directory;
    // A bad name, an existing title or a failed directory shows its message and asks again;
    // cancelling or an empty name leaves. The piece takes on the new title only after the loop, so
    // until then the open title stays in place.
    for (;;) {
        auto answer = ui.InputBox(kNewTitlePrompt, "Directory is " + ctx.shell.dataDirectory, "");
        if (!answer) return false;
        name = ToUpper(Trim(*answer));
        if (name.empty()) return false;
        if (!IsTitleName(name)) {
            ShowMessage(ui, kBadTitleNameText, kBadTitleNameTitle, MsgIcon::Exclamation);
            continue;
        }
        if (auto made = EnsureDirectory(ctx.shell.dataDirectory); !made) {
            ShowError(ui, made.error());
            continue;
        }
        directory = JoinPath(ctx.shell.dataDirectory, name + kTitleExtension);
        // Creating the directory is also the test for an existing title: mkdir fails with EEXIST
        // instead of reusing it, so no check beforehand is needed.
        if (::mkdir(directory.c_str(), 0777) != 0) {
            if (errno == EEXIST)
                ShowMessage(ui, kTitleExistsText, kTitleExistsTitle, MsgIcon::None);
            else
                ShowError(ui, errno);
            continue;
        }
        break;
    }
    ui.SetTitleLabel(name);
    piece.titleName = name;
    piece.titleDirectory = directory;
    piece.settingsPath = JoinPath(directory, name + kTitleExtension);
    if (ctx.putOnRecentList) ctx.putOnRecentList(piece.settingsPath);
    // Read again so that defaults stored since the last reading apply to this title. No settings
    // file is written here; that happens at the first save.
    piece.defaults = ReadSettingDefaults(ctx.profile);
    if (!StartTitle(piece, ui, DefaultSettings(piece.defaults))) return false;
    piece.titleOpen = true;
    return true;
}

bool OpenTitle(Piece& piece, TitleContext& ctx, const std::optional<std::string>& recentPath) {
    if (!SavePrompt(piece, ctx)) return false;
    std::string path;
    if (recentPath) {
        path = *recentPath;
    } else {
        auto chosen = ctx.ui.ChooseFileToOpen(kOpenFilter, ctx.shell.dataDirectory);
        // Cancelling the dialog leaves the current title open.
        if (!chosen || chosen->empty()) return false;
        path = *chosen;
    }
    return OpenTitleFile(piece, ctx, path);
}

// For "/m/SONG.PLY/SONG.PLY" the last ".PLY/" starts at 7, giving directory "/m/SONG.PLY", file
// "SONG.PLY" and title "SONG". "/m/SONG.PLY/sub/x" is refused because the file does not lie
// directly in the title directory.
std::optional<TitleLocation> LocateTitle(const std::string& path) {
    const std::string marker = std::string(kTitleExtension) + "/";
    const size_t at = path.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    TitleLocation loc;
    loc.titleDirectory = path.substr(0, at + 4);
    loc.fileName = path.substr(at + marker.size());
    if (loc.fileName.find('/') != std::string::npos) return std::nullopt;
    const std::string dirName = FileNameOf(loc.titleDirectory);
    loc.directoryTitle = dirName.substr(0, dirName.size() - 4);
    return loc;
}

namespace {

// Unsaved is kept apart from Refused because the title is then open and usable, though its file
// was not written.
enum class Rebuilt { Refused, Unsaved, Saved };

Rebuilt Rebuild(Piece& piece, TitleContext& ctx, const std::string& path) {
    auto loc = LocateTitle(path);
    if (!loc || !IsTitleName(loc->directoryTitle)) {
        ShowMessage(ctx.ui, kInvalidDirectoryText);
        return Rebuilt::Refused;
    }
    piece.titleName = loc->directoryTitle;
    piece.titleDirectory = loc->titleDirectory;
    piece.settingsPath = JoinPath(piece.titleDirectory, piece.titleName + kTitleExtension);
    if (!StartTitle(piece, ctx.ui, DefaultSettings(piece.defaults))) return Rebuilt::Refused;
    // The rebuilt file records where the title lies.
    SetDataDirectory(ctx, piece.titleDirectory);
    piece.trackSelection = AllTracks(piece.settings.numberOfTracks);
    if (ctx.recalc) ctx.recalc(piece);
    piece.currentTrack = 1;
    // SaveTitle refuses a title that is not open, so this has to come before it.
    piece.titleOpen = true;
    // Until the save below succeeds, the rebuilt timing exists only in memory.
    piece.unsavedChanges = true;
    return SaveTitle(piece, ctx) ? Rebuilt::Saved : Rebuilt::Unsaved;
}

}  // namespace

// False can also mean that the title is open but could not be saved. SavePrompt is not called on
// this way, and StartTitle clears unsavedChanges, so pending edits must be settled before the
// call.
bool RebuildSettingsFile(Piece& piece, TitleContext& ctx, const std::string& path) {
    return Rebuild(piece, ctx, path) == Rebuilt::Saved;
}

bool OpenTitleFile(Piece& piece, TitleContext& ctx, const std::string& chosen) {
    UiPort& ui = ctx.ui;
    std::string path = chosen;
    // True for a path such as "/m/SONG.PLY/X.TXT", which lies in a title directory but is not a
    // settings file. After a successful rebuild, the file just written is loaded like any other.
    if (path.find(kTitleExtension) != std::string::npos && !EndsWith(path, kTitleExtension)) {
        switch (Rebuild(piece, ctx, path)) {
            case Rebuilt::Refused: return false;
            case Rebuilt::Unsaved: return true;  // open, its timing in memory only
            case Rebuilt::Saved: break;
        }
        path = piece.settingsPath;
    }
    // Reading and the location check come before the piece is changed, so when a settings file was
    // chosen directly, a failure up to there leaves the previous title as it was.
    auto bytes = ReadWholeFile(path);
    if (!bytes) {
        ShowError(ui, bytes.error());
        return false;
    }
    // The title name is the file's name up to its first "."; it must lie
    // directly in a title directory.
    auto loc = LocateTitle(path);
    const std::string name = loc ? loc->fileName.substr(0, loc->fileName.find('.')) : std::string();
    if (!loc || !IsTitleName(name)) {
        ShowMessage(ui, kInvalidDirectoryText);
        return false;
    }
    piece.settingsPath = path;
    piece.titleName = name;
    piece.titleDirectory = loc->titleDirectory;
    if (ctx.putOnRecentList) ctx.putOnRecentList(path);
    ui.SetTitleLabel(name);
    // StartTitle takes this back if the tables cannot be made.
    piece.titleOpen = true;

    const SettingsFileContent content = ParseSettingsFile(*bytes);
    PieceSettings settings;
    if (content.hasLine1) {
        settings = content.settings;
        ApplyStoredDefaultsToZeros(settings, piece.defaults);
    } else {
        // An empty file: a title with the stored defaults, never the
        // previous title's settings.
        settings = DefaultSettings(piece.defaults);
    }
    SetDataDirectory(ctx, piece.titleDirectory);
    if (!StartTitle(piece, ui, settings)) return false;

    ui.SetBusy(true);
    const int tracks = piece.settings.numberOfTracks;
    for (const SettingsGroup& g : content.groups) {
        // Loading ends at such a group, but the title stays open with the groups stored before it.
        if (g.track < 1 || g.track > tracks) {
            // A group of a track the title does not have.
            ShowError(ui, EINVAL);
            break;
        }
        // StoreTiming writes at the pointer of the current track, so a group's position comes from
        // its order in the file.
        piece.currentTrack = g.track;
        StoreTiming(piece, ui, {g.duration, g.pitchCode, g.velocity, g.barNumber});
        // The flag is cleared so that the title does not open marked as full; the remaining
        // groups, also those of later tracks, are not loaded.
        if (piece.capacityReached) {
            piece.capacityReached = false;
            break;
        }
    }
    // Only the groups stored below the track's capacity count, also when the
    // loading stopped early, so that typing appends after them.
    for (int t = 1; t <= tracks; ++t) {
        // itemPointer is the next free position: after 5 groups it is 6 and the count is 5. With
        // itemsPerTrack 2000, a full track has pointer 2001 and its count is held at 1999.
        const int count = std::min(piece.itemPointer[t] - 1, piece.settings.itemsPerTrack - 1);
        piece.itemCount[t] = static_cast<int16_t>(std::max(count, 0));
        ui.ShowTrackCount(t, NumberText(piece.itemCount[t]));
    }
    piece.currentTrack = 1;
    ui.SetBusy(false);
    return true;
}

// Only shows a message; neither the piece nor the disk is changed.
void DeleteTitle(const Piece& piece, UiPort& ui) {
    if (!piece.titleOpen) {
        ShowMessage(ui, kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation);
        return;
    }
    ShowMessage(ui, kDeleteText, kDeleteTitle, MsgIcon::Information);
}

}  // namespace keyloom
