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
    // Quitting the program (its last window closed) ends the wait too.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    poll.start(pollMilliseconds);
    loop.exec();
}

void PlayMidFile(const Profile& profile, const std::string& settingsPath, UiPort& ui) {
    auto process = StartMediaPlayer(profile, settingsPath, ui);
    if (process) WaitForProgram(*process);
}

}  // namespace keyloom::ui
