/*
 * Supplies the start-up record of the running program and the services around it: locating the
 * executable, choosing the data directory, reporting system errors and finding the help file. The
 * start-up values hold just a bare help file name, and a successful search replaces it with a full
 * path in the same field. The search therefore needs the program directory filled in first, and
 * the text for a missing file is built from the same record.
 */
#include "shell/Shell.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "shell/FileUtil.h"
#include "shell/Text.h"

namespace keyloom {

ShellState StartUpValues(const std::string& programName, const std::string& programDirectory) {
    ShellState s;
    s.programName = programName;
    s.programDirectory = programDirectory;
    const bool isLink = EqualsNoCase(programName, "klxlink");
    s.helpFilePath = isLink ? "KLXLINK.HLP" : "KLX.HLP";
    const std::string inDir = " - should be in the directory " + programDirectory;
    // The main program lists the link program and both help files as companions; klxlink lists
    // only its own help file.
    if (!isLink) {
        s.supportFiles.push_back("klxlink" + inDir);
        s.supportFiles.push_back("KLXLINK.HLP" + inDir);
        s.supportFiles.push_back("KLX.HLP" + inDir);
    } else {
        s.supportFiles.push_back("KLXLINK.HLP" + inDir);
    }
    s.supportFiles.push_back("libQt6Widgets.so.6 - may already exist on your system");
    s.supportFiles.push_back("libfluidsynth.so.3 - may already exist on your system");
    s.supportFiles.push_back("librtmidi.so.6 - may already exist on your system");
    return s;
}

std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory stands in for the program's directory.
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string SystemErrorText(int errorNumber) {
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be buf.
    const char* text = strerror_r(errorNumber, buf, sizeof buf);
    return text ? text : "Unknown error";
}

void ShowError(UiPort& ui, int errorNumber) {
    ShowMessage(ui, "Error " + std::to_string(errorNumber) + " " + SystemErrorText(errorNumber), "",
                MsgIcon::Exclamation);
}

std::string GetDataDirectory(const Profile& profile) {
    std::string path = profile.Get("KLX", "File Path");
    if (!path.empty()) return path;
    const char* home = std::getenv("HOME");
    // An unset and an empty HOME are treated alike, giving "./Keyloom".
    return JoinPath(home && *home ? home : ".", "Keyloom");
}

namespace {
bool HelpFileIn(const std::string& directory, const std::string& name, std::string& found) {
    std::string dir = directory;
    // An empty entry, as between the colons of "/a::/b", is skipped and not taken as the current
    // directory; the check also keeps back() from being called on an empty string.
    if (dir.empty()) return false;
    if (dir.back() != '/') dir += '/';
    std::string candidate = dir + name;
    std::error_code ec;
    // A directory of the same name is rejected, and so is a file this process may not read. The
    // error_code form reports failures without throwing.
    if (std::filesystem::is_regular_file(candidate, ec) && !ec && access(candidate.c_str(), R_OK) == 0) {
        found = candidate;
        return true;
    }
    return false;
}
}  // namespace

bool FindHelpFile(ShellState& shell, const std::string& pathVariable) {
    // Taking only the last component lets the search run again after helpFilePath has become a
    // full path.
    const std::string name = FileNameOf(shell.helpFilePath);
    std::string found;
    if (HelpFileIn(shell.programDirectory, name, found)) {
        shell.helpFilePath = found;
        return true;
    }
    if (pathVariable.empty()) return false;
    std::string path = pathVariable;
    // The closing ":" guarantees that find succeeds for each entry. "/a:/b" becomes "/a:/b:",
    // giving "/a" and "/b", and start then reaches 6, the length, which ends the loop.
    if (path.back() != ':') path += ':';
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(':', start);
        std::string entry = path.substr(start, end - start);
        start = end + 1;
        if (HelpFileIn(entry, name, found)) {
            shell.helpFilePath = found;
            return true;
        }
    }
    return false;
}

std::string HelpFileMissingText(const ShellState& shell) {
    // The capitals are for display only; the search uses the name as stored.
    const std::string name = ToUpper(FileNameOf(shell.helpFilePath));
    return name + " not found in your path." + shell.lineBreak + shell.lineBreak + "Copy " + name +
           " to directory " + shell.programDirectory + " if you wish to obtain help while running this program.";
}

}  // namespace keyloom
