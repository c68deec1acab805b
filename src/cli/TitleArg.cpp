/*
 * Turns a TITLE argument into the path of a settings file and opens the title behind it.
 * ResolveTitleArgument tries the argument as a path first and as a bare name under the data
 * directory second. OpenTitleForCommand fills in the data directory and the setting defaults, then
 * hands the resolved path to OpenTitleFile. CommandSession ties these steps to its own profile, UI
 * port and timing state, and passes its RecalcSelected along as the recalculation callback.
 */
#include "cli/TitleArg.h"

#include "notation/Recalc.h"

#include <filesystem>
#include <ostream>

#include "model/Title.h"
#include "model/TrackFile.h"
#include "shell/FileUtil.h"
#include "shell/Text.h"

namespace keyloom::cli {

namespace fs = std::filesystem;

namespace {

// An absolute path without "." and ".." parts and without a trailing "/".
std::string Absolute(const std::string& path) {
    // The error_code overload reports failure without throwing; the path as typed is then
    // normalised instead.
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// A name must be longer than the suffix, so ".PLY" alone does not count. The comparison is
// case-sensitive; a caller that wants any case passes the text through ToUpper first.
bool EndsWithPly(const std::string& s) { return s.size() > 4 && s.compare(s.size() - 4, 4, ".PLY") == 0; }

// The settings file of an existing path, or "" when the path is neither a
// file nor a title directory.
std::string SettingsFileOf(const std::string& path, std::string& problem) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    // Returning "" with problem left empty lets the caller go on to the bare-name search, whereas
    // a directory with the wrong name sets problem and ends the search.
    if (ec || !fs::exists(st)) return {};
    const std::string abs = Absolute(path);
    if (fs::is_directory(st)) {
        const std::string name = FileNameOf(abs);
        if (!EndsWithPly(name)) {
            problem = abs + " is not a title directory (NAME.PLY)";
            return {};
        }
        // The settings file carries the name of its directory: /music/SONG.PLY gives
        // /music/SONG.PLY/SONG.PLY. Whether that file exists is not tested here.
        return JoinPath(abs, name);
    }
    return abs;
}

}  // namespace

std::expected<std::string, std::string> ResolveTitleArgument(const std::string& arg,
                                                             const std::string& dataDirectory) {
    if (arg.empty()) return std::unexpected(std::string("a TITLE is needed"));
    std::string problem;
    if (std::string found = SettingsFileOf(arg, problem); !found.empty()) return found;
    if (!problem.empty()) return std::unexpected(problem);
    if (arg.find('/') == std::string::npos) {
        std::string stem = arg;
        // The suffix is recognised in any case, but the stem keeps its typed letters: "song.ply"
        // gives "song", which is tried before "SONG".
        if (EndsWithPly(ToUpper(stem))) stem.resize(stem.size() - 4);
        for (const std::string& name : {stem, ToUpper(stem)}) {
            // The name is only ever one directory name under the data directory.
            if (!IsTitleName(name)) continue;
            const std::string dir = JoinPath(dataDirectory, name + ".PLY");
            std::error_code ec;
            if (fs::is_directory(dir, ec)) return JoinPath(Absolute(dir), name + ".PLY");
        }
    }
    return std::unexpected("no title " + arg + " (not a file, a title directory, or a title in " +
                           dataDirectory + ")");
}

bool OpenTitleForCommand(const std::string& arg, const std::string& dataDirectory, const Profile& profile,
                         UiPort& ui, std::ostream& err, CommandTitle& title,
                         const std::function<bool(Piece&)>& recalcAll) {
    title.shell.programName = "klx";
    // The directory must be settled before the resolver runs, because a bare name is looked up in
    // it.
    title.shell.dataDirectory = dataDirectory.empty() ? GetDataDirectory(profile) : dataDirectory;
    auto settingsPath = ResolveTitleArgument(arg, title.shell.dataDirectory);
    if (!settingsPath) {
        err << "klx: " << settingsPath.error() << "\n";
        return false;
    }
    LoadSettingDefaults(title.piece, profile);
    TitleContext ctx{ui, title.shell, profile, {}, recalcAll};
    std::string path = *settingsPath;
    std::error_code ec;
    if (!fs::exists(path, ec) && fs::is_directory(DirectoryOf(path), ec)) {
        // A title directory without its settings file: the path of the
        // directory itself makes Open rebuild it from the track files.
        path = DirectoryOf(path) + "/";
    }
    return OpenTitleFile(title.piece, ctx, path);
}

// A rebuild during Open and a subcommand's own recalculation both come through here, so they share
// the session's one TimingState.
bool CommandSession::RecalcSelected(Piece& piece) { return Recalc(piece, state, ui); }

bool CommandSession::Open(const std::string& arg, const Invocation& inv) {
    return OpenTitleForCommand(arg, inv.dataDirectory, profile, ui, inv.err, title,
                               [this](Piece& p) { return RecalcSelected(p); });
}

}  // namespace keyloom::cli
