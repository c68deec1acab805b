// Waiting for a started program: the window's events go on being handled
// until the program has ended.
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include "playback/MediaPlayer.h"
#include "playback/ui/ProgramWait.h"
#include "shell/Profile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;

class ProgramWaitTest : public QObject {
    Q_OBJECT
private slots:
    void EventsAreHandledUntilThePlayerEnds() {
        TempDir dir;
        // The player ends once the window has handled an event during the wait.
        const std::string player = dir / "player.sh";
        // The script loops until "go" exists beside it, so a wait that held back the timer below
        // would never finish. It records its first argument without a newline, which allows an
        // exact comparison.
        WriteFile(player,
                  "#!/bin/sh\n"
                  "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n"
                  "printf '%s' \"$1\" > \"$(dirname \"$0\")/played\"\n");
        ::chmod(player.c_str(), 0755);
        Profile profile(dir / "profile.ini");
        QVERIFY(profile.Write("KLX", "Player", player).has_value());

        bool handled = false;
        QTimer::singleShot(20, [&] {
            handled = true;
            WriteFile(dir / "go", "");
        });
        ScriptedUi ui;
        ui::PlayMidFile(profile, dir / "SONG.PLY/SONG.PLY", ui);
        QVERIFY(handled);
        // The settings path goes in ending in .PLY and reaches the player ending in .MID. Only the
        // argument is checked; the script never opens the song.
        QCOMPARE(ReadFile(dir / "played"), dir / "SONG.PLY/SONG.MID");
        QVERIFY(ui.messages.empty());
    }

    void MissingPlayerShowsItsMessageWithoutWaiting() {
        TempDir dir;
        Profile profile(dir / "profile.ini");
        QVERIFY(profile.Write("KLX", "Player", "keyloom-no-such-player").has_value());
        ScriptedUi ui;
        ui::PlayMidFile(profile, dir / "SONG.PLY/SONG.PLY", ui);
        QCOMPARE(ui.messages.size(), size_t{1});
        QCOMPARE(ui.messages[0].title, std::string("Play .MID File"));
        QCOMPARE(ui.messages[0].text, PlayerNotAvailableText("keyloom-no-such-player"));
    }
};

QTEST_MAIN(ProgramWaitTest)
#include "ProgramWaitTest.moc"
