#pragma once
// Waiting for a started program while the window stays responsive: the
// window's events go on being handled (a command chosen meanwhile runs
// inside the wait) and the program is asked every `pollMilliseconds`
// whether it has ended. UI thread only.
#include <string>

namespace keyloom {
class MediaPlayerProcess;
class Profile;
class UiPort;
}  // namespace keyloom

namespace keyloom::ui {

// Returns once the program has ended (or the application is quitting).
void WaitForProgram(MediaPlayerProcess& process, int pollMilliseconds = 100);

// Miscellaneous, "&Play .Mid File": starts the player on the title's .MID
// file (no file when `settingsPath` is empty) and waits until it has ended;
// when it cannot be started, its message is shown through `ui` instead.
void PlayMidFile(const Profile& profile, const std::string& settingsPath, UiPort& ui);

}  // namespace keyloom::ui
