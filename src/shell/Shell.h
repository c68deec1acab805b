#pragma once
// Start-up values and the small shell services every part of the program
// calls: the data directory, the help file, error reports, the timer.
#include <string>
#include <vector>

#include "shell/Profile.h"
#include "shell/UiPort.h"

namespace keyloom {

inline constexpr const char* kProgramTitle = "Keyloom";
inline constexpr const char* kVersionText = "6.1";
inline constexpr const char* kLineBreak = "\r\n";

// Created once at start-up and alive until the program ends.
struct ShellState {
    std::string programName;       // executable name, also the profile section of "Resolution"
    std::string lineBreak = kLineBreak;
    std::string versionText = kVersionText;
    std::vector<std::string> supportFiles;  // companion files, each "NAME - remark"
    std::string programDirectory;  // the directory that holds the executable
    std::string dataDirectory;     // where titles are created and opened
    std::string helpFilePath;      // the help file name, then its full path once found
};

// Fills programName, lineBreak, versionText, supportFiles, programDirectory
// and the help file name ("KLX.HLP" for klx, "KLXLINK.HLP" for klxlink).
ShellState StartUpValues(const std::string& programName, const std::string& programDirectory);

// The directory that holds the running executable (from /proc/self/exe).
std::string ExecutableDirectory();

// Microseconds per timer tick; Linux's clock needs no coarser unit.
inline int GetTimerResolution() { return 1000; }

// The system's text for an errno value.
std::string SystemErrorText(int errorNumber);

// "Error N text" in a message box with an exclamation icon and OK.
void ShowError(UiPort& ui, int errorNumber);

// The profile's "File Path" (section "KLX") when set, else ~/Keyloom.
// The directory is not created here; New creates it when first needed.
std::string GetDataDirectory(const Profile& profile);

// Looks for the help file in the program's directory, then in each entry of
// `pathVariable` (split at ":"). On success helpFilePath becomes the full path.
// An entry that cannot be examined counts as not found.
bool FindHelpFile(ShellState& shell, const std::string& pathVariable);

// The text shown when the help file was not found at start-up.
std::string HelpFileMissingText(const ShellState& shell);
inline constexpr const char* kHelpFileMissingTitle = "Help file not available";

}  // namespace keyloom
