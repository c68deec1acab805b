#include "playback/ui/ProgramWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "playback/MediaPlayer.h"

namespace keyloom::ui {

void WaitForProgram(MediaPlayerProcess& process, int pollMilliseconds) {
    if (process.Ended()) return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (process.Ended()) loop.quit();
    });
    // Quitting the program (its last window closed) ends the wait too, and
    // the player with it: a player without a window could not be stopped.
    bool quitting = false;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, [&] {
        quitting = true;
        loop.quit();
    });
    poll.start(pollMilliseconds);
    loop.exec();
    if (quitting) process.Terminate();
}

void PlayMidFile(const Profile& profile, const std::string& settingsPath, UiPort& ui) {
    auto process = StartMediaPlayer(profile, settingsPath, ui);
    if (process) WaitForProgram(*process);
}

}  // namespace keyloom::ui
