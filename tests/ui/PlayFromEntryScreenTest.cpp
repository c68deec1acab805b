// Playing, exporting and the output from the entry screen: the Play menu's
// commands with their dialogs, the messages a performance sends (to the log
// output chosen in the profile), the space bar and closing the window while
// playing, the export through its dialog and the player of the .MID file.
#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "entry/ui/frmKLX.h"
#include "entry/ui/frmTrackSel.h"
#include "midifile/ui/frmMidFile.h"
#include "model/TrackFile.h"
#include "playback/ui/frmSelectOutput.h"
#include "playback/ui/frmStartEnd.h"
#include "shell/Shell.h"
#include "ui/UiTestSupport.h"

using keyloom::test::ReadFile;
using keyloom::test::WriteFile;
using keyloom::ui::frmKLX;
using keyloom::ui::frmMidFile;
using keyloom::ui::frmSelectOutput;
using keyloom::ui::frmStartEnd;
using keyloom::ui::frmTrackSel;

namespace {

// One item of a title fixture: its record in the track file and its group in
// the settings file's timing table.
struct Item {
    keyloom::ItemRecord record;
    int pitch;
    int duration;
    int velocity;
};

// The messages of a log output, without their times: "B0 7C 00", ...
std::vector<std::string> LoggedMessages(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        // INTENDED ACTUAL BYTES...
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second != std::string::npos) out.push_back(line.substr(second + 1));
    }
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

bool StartsWith(const std::vector<std::string>& v, const std::string& prefix) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

const std::vector<std::string> kSetUp = {"B0 7C 00", "B0 7F 00", "B0 79 00", "B0 07 7F", "B0 5B 20"};

}  // namespace

class PlayFromEntryScreenTest : public QObject {
    Q_OBJECT

    keyloom::test::TempDir dir_;
    keyloom::ShellState shell_ = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());
    std::string log_ = dir_ / "log.txt";
    std::string played_ = dir_ / "played.txt";

    std::string Data() const { return dir_ / "data"; }

    // Writes the title NAME under the data directory: track files and a
    // settings file whose timing table holds the items' groups.
    std::string MakeTitle(const std::string& name, const std::vector<std::pair<int, std::vector<Item>>>& tracks) {
        const std::string directory = Data() + "/" + name + ".PLY";
        std::filesystem::create_directories(directory);
        std::string settings =
            "\"60\",2196,\"" + Data() + "\",\"A study\r\nin C\",\"N\",2090,9000,16,2000,2\r\n";
        for (const auto& [track, items] : tracks) {
            std::string records;
            std::string groups;
            for (const Item& it : items) {
                records += keyloom::EncodeItemRecord(it.record);
                char group[32];
                std::snprintf(group, sizeof group, "%02d%03d%08d%03d%04d", track, it.pitch, it.duration,
                              it.velocity, 1);
                groups += group;
            }
            records += keyloom::EncodeItemRecord(keyloom::EndMarkerRecord());
            char file[16];
            std::snprintf(file, sizeof file, "%02d", track);
            WriteFile(directory + "/" + name.substr(0, 6) + file, records);
            for (size_t i = 0; i < groups.size(); i += 13 * 20) settings += groups.substr(i, 13 * 20) + "\r\n";
        }
        const std::string path = directory + "/" + name + ".PLY";
        WriteFile(path, settings);
        return path;
    }

    // ETUDE: track 1 C4 and E4, track 2 C3 as long as both; a tenth of a
    // second per quarter, so a performance is short.
    std::string Etude() {
        return MakeTitle("ETUDE", {{1,
                                    {{{"C", "4", "q", "0", "64", "1"}, 60, 900, 64},
                                     {{"E", "4", "q", "0", "70", "1"}, 64, 900, 70}}},
                                   {2, {{{"C", "3", "h", "0", "90", "1"}, 48, 1800, 90}}}});
    }

    // LONG: 400 notes of a tenth of a second, then one more that only a
    // whole performance reaches. (The space bar is looked at after every
    // event, so a performance of short notes stops soon after it.)
    std::string Long() {
        std::vector<Item> items(400, Item{{"C", "4", "q", "0", "64", "1"}, 60, 900, 64});
        items.push_back({{"D", "4", "q", "0", "64", "1"}, 62, 900, 64});
        return MakeTitle("LONG", {{1, items}});
    }

    void Open(frmKLX& w, const std::string& settingsPath) {
        w.PutOnRecentList(settingsPath);
        w.FileOpenRecent(0);
        QVERIFY(w.piece().titleOpen);
        QCOMPARE(w.piece().settingsPath, settingsPath);
    }

    void Show(frmKLX& w) {
        w.Load(QSize(640, 480));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

    // Answers the Play dialog with OK (both fields empty).
    static void PlayWholePiece() {
        keyloom::uitest::AnswerNextModal<frmStartEnd>(
            [](frmStartEnd* d) { QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton); });
    }

    QString Text(frmKLX& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }

private slots:
    void initTestCase() {
        // A window closed by a test must not end the application.
        QApplication::setQuitOnLastWindowClosed(false);
        const std::string player = dir_ / "player.sh";
        WriteFile(player, "#!/bin/sh\nprintf '%s' \"$*\" > '" + played_ + "'\n");
        ::chmod(player.c_str(), 0755);
        keyloom::uitest::UsePrivateProfile(dir_, "Output=log:" + log_ + "\nPlayer=" + player + "\n");
    }

    void init() { std::filesystem::remove(log_); }

    void typedNotePlaysFromTheMenu() {
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        // A new title with one typed note: D4, an eighth at tempo 60.
        keyloom::uitest::AnswerNextModal<QInputDialog>([](QInputDialog* d) {
            d->setTextValue(QStringLiteral("typed"));
            d->accept();
        });
        w.FileNew();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (const char* text : {"60", "1", "", "1", "D", "4", "e", "0"}) {
            if (*text) QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("80"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(w.findChild<QLabel*>("lblTrkDat0")->text(), QStringLiteral("1"));

        // The Play heading: the table shows durations.
        auto* play = w.findChild<QMenu*>("mnuPlay");
        play->popup(w.mapToGlobal(QPoint(80, 0)));
        QCOMPARE(Text(w, "Label3"), QStringLiteral("Durations"));
        play->hide();

        // Accepting an item may call for a Recalc: the warning comes first.
        QString warning;
        QVERIFY(w.piece().recalcMayBeNeeded);
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            warning = box->windowTitle() + "|" + box->text();
            box->accept();
        });
        PlayWholePiece();
        w.findChild<QAction*>("mnuPlyMusic1")->trigger();
        QCOMPARE(warning, QStringLiteral("Select File and Recalc|A Recalc may have to be run at this time"));
        QVERIFY(!w.playing());

        const std::vector<std::string> sent = LoggedMessages(log_);
        QVERIFY2(sent.size() > kSetUp.size(), ReadFile(log_).c_str());
        QVERIFY(std::equal(kSetUp.begin(), kSetUp.end(), sent.begin()));
        QCOMPARE(sent[5], std::string("FE"));  // the first tick's Active Sensing
        QVERIFY(Contains(sent, "90 3E 50"));   // D4 at 80
        QCOMPARE(sent.back(), std::string("B0 78 00"));
        // The totals of the preparation, the cleared hint line and the time.
        QVERIFY(w.findChild<QLabel*>("lblTrkDat0")->text().contains(QStringLiteral("4500")));
        QCOMPARE(Text(w, "pnlComment1"), QString());
        QVERIFY(QRegularExpression(QStringLiteral("^Time: \\d+:\\d\\d:\\d\\d$")).match(Text(w, "lblTimeElapsed")).hasMatch());
        QVERIFY(w.menuBar()->isEnabled());
        // The output was opened: its handle is in the profile.
        QVERIFY(!profile.Get("KLX", "Handle").empty());
    }

    void whilePlayingOnlyTheSpaceBarIsTaken() {
        const std::string path = Long();
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);

        bool seen = false, menusDisabled = false, fieldsDisabled = false, counted = false;
        QString hint;
        // The elapsed time counts up; then the space bar, wherever the focus is.
        std::function<void()> waitForSecond = [&] {
            if (Text(w, "lblTimeElapsed") != QStringLiteral("Time: 0:00:01")) {
                QTimer::singleShot(20, waitForSecond);
                return;
            }
            counted = true;
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
            QTest::keyClick(target, Qt::Key_Space);
        };
        std::function<void()> watch = [&] {
            if (!w.playing()) {
                QTimer::singleShot(10, watch);
                return;
            }
            seen = true;
            hint = Text(w, "pnlComment1");
            menusDisabled = !w.menuBar()->isEnabled();
            fieldsDisabled = !w.findChild<QLineEdit*>("txtTempo")->isEnabled() &&
                             !w.findChild<QPushButton*>("btnAccept")->isEnabled() &&
                             !w.findChild<QPushButton*>("btnExitKLXfrm")->isEnabled();
            waitForSecond();
        };
        QTimer::singleShot(0, watch);
        PlayWholePiece();
        w.PlayMusic();

        QVERIFY(seen);
        QCOMPARE(hint, QStringLiteral("Press Spacebar to terminate"));
        QVERIFY(menusDisabled);
        QVERIFY(fieldsDisabled);
        QVERIFY(counted);
        const std::vector<std::string> sent = LoggedMessages(log_);
        QVERIFY(Contains(sent, "90 3C 40"));
        QVERIFY(!StartsWith(sent, "90 3E"));  // the second note was never reached
        QCOMPARE(sent.back(), std::string("B0 78 00"));
        // Everything is back; the keys reach the window again.
        QVERIFY(w.menuBar()->isEnabled());
        QCOMPARE(Text(w, "pnlComment1"), QString());
        QVERIFY(Text(w, "lblTimeElapsed").startsWith(QStringLiteral("Time: ")));
    }

    void closingTheWindowWhilePlayingReleasesTheOutput() {
        const std::string path = Long();
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);
        std::function<void()> closeWhenPlaying = [&] {
            if (!w.playing()) {
                QTimer::singleShot(10, closeWhenPlaying);
                return;
            }
            w.close();
        };
        QTimer::singleShot(0, closeWhenPlaying);
        PlayWholePiece();
        w.PlayMusic();
        QVERIFY(!w.playing());
        QVERIFY(!w.isVisible());
        // The finishing messages went out at once and the log is closed.
        const std::vector<std::string> sent = LoggedMessages(log_);
        QVERIFY(!StartsWith(sent, "90 3E"));
        QCOMPARE(sent.back(), std::string("B0 78 00"));
    }

    void playDialogRefusalsAndCancel() {
        const std::string path = Etude();
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);

        // Location 3 is on no track: the message, and the dialog stays open.
        QString message;
        bool stillOpen = false;
        keyloom::uitest::AnswerNextModal<frmStartEnd>([&](frmStartEnd* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Play"));
            d->txtStart()->setText(QStringLiteral("3"));
            keyloom::uitest::AnswerNextModal<QMessageBox>([&, d](QMessageBox* box) {
                message = box->windowTitle() + "|" + box->text();
                QCOMPARE(box->icon(), QMessageBox::Critical);
                box->accept();
                QTimer::singleShot(0, d, [&, d] {
                    stillOpen = d->isVisible() && d->txtStart()->text() == QStringLiteral("3");
                    // Then Cancel.
                    QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
                });
            });
            QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        w.findChild<QAction*>("mnuPlyMusic1")->trigger();
        QCOMPARE(message, QStringLiteral("Start-End selection|Start location for Track 1 is invalid"));
        QVERIFY(stillOpen);
        // Cancel: nothing played, the hint stays.
        QCOMPARE(Text(w, "pnlComment1"), QStringLiteral("Press Spacebar to terminate"));
        QVERIFY(!std::filesystem::exists(log_));
        QVERIFY(w.menuBar()->isEnabled());
    }

    void outputThatCannotOpenSaysSoAndNothingPlays() {
        const std::string path = Etude();
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        QVERIFY(profile.Write("KLX", "Output", "nowhere").has_value());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);
        QString message;
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            message = box->windowTitle() + "|" + box->text();
            box->accept();
        });
        PlayWholePiece();
        w.PlayMusic();
        QVERIFY(profile.Write("KLX", "Output", "log:" + log_).has_value());
        QCOMPARE(message, QStringLiteral("Keyloom|Can't open the MIDI interface - error 8"));
        QVERIFY(!w.playing());
        QVERIFY(w.menuBar()->isEnabled());
        QVERIFY(!std::filesystem::exists(log_));
    }

    void suppressedTrackIsSilentUntilReinstated() {
        const std::string path = Etude();
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);

        const auto choose = [&](const char* action, int track, QString& caption) {
            keyloom::uitest::AnswerNextModal<frmTrackSel>([&caption, track](frmTrackSel* d) {
                caption = d->windowTitle();
                d->chkTrack(track)->setChecked(true);
                QTest::mouseClick(d->findChild<QPushButton*>("btnSelTrkOK"), Qt::LeftButton);
            });
            w.findChild<QAction*>(QLatin1String(action))->trigger();
        };
        QString caption;
        w.piece().preparedFlag = "yes";
        choose("mnuPlySuppress", 2, caption);
        QCOMPARE(caption, QStringLiteral("Suppress"));
        QCOMPARE(w.piece().suppressionMask, std::string("1011111111111111"));
        QCOMPARE(w.piece().trackSelection, std::string("0100000000000000"));
        QCOMPARE(w.piece().preparedFlag, std::string());

        PlayWholePiece();
        w.PlayMusic();
        std::vector<std::string> sent = LoggedMessages(log_);
        QVERIFY(Contains(sent, "90 3C 40"));
        QVERIFY(!StartsWith(sent, "90 30"));  // track 2's C3 is silenced
        QCOMPARE(w.findChild<QLabel*>("lblTrkDat1")->text().trimmed(), QStringLiteral("0"));

        choose("mnuPlyReinstate", 2, caption);
        QCOMPARE(caption, QStringLiteral("Reinstate"));
        QCOMPARE(w.piece().suppressionMask, std::string(16, '1'));
        std::filesystem::remove(log_);
        PlayWholePiece();
        w.PlayMusic();
        sent = LoggedMessages(log_);
        QVERIFY(Contains(sent, "90 30 5A"));

        // Cancel in the selection changes nothing.
        keyloom::uitest::AnswerNextModal<frmTrackSel>([](frmTrackSel* d) {
            d->chkTrack(1)->setChecked(true);
            QTest::mouseClick(d->findChild<QPushButton*>("btnSelTrkCancel"), Qt::LeftButton);
        });
        w.PlaySuppress();
        QCOMPARE(w.piece().suppressionMask, std::string(16, '1'));
    }

    void exportThroughTheDialogAndItsReadBack() {
        const std::string path = Etude();
        const std::string mid = Data() + "/ETUDE.PLY/ETUDE.MID";
        std::filesystem::remove(mid);
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        Open(w, path);
        QStringList hints;
        const auto sink = w.ui().onHintLine;
        w.ui().onHintLine = [&](const QString& t) {
            hints << t;
            sink(t);
        };
        const auto field = [](frmMidFile* d, const char* name) { return d->findChild<QLineEdit*>(QLatin1String(name)); };

        // Abort on a title without a file: nothing is written.
        keyloom::uitest::AnswerNextModal<frmMidFile>(
            [](frmMidFile* d) { QTest::mouseClick(d->findChild<QPushButton*>("btnAbort"), Qt::LeftButton); });
        w.findChild<QAction*>("mnuFilMid")->trigger();
        QVERIFY(!std::filesystem::exists(mid));
        QVERIFY(!hints.contains(QStringLiteral("Making .Mid file...")));

        // OK with patch 5, one step faster and a copyright.
        QStringList opened;
        keyloom::uitest::AnswerNextModal<frmMidFile>([&](frmMidFile* d) {
            opened << d->windowTitle() << field(d, "txtMidTempo")->text() << field(d, "txtPatch")->text()
                   << field(d, "txtReverb")->text() << field(d, "txtVolume")->text()
                   << field(d, "txtCopyright")->text() << d->findChild<QPlainTextEdit*>("txtTitle")->toPlainText();
            QTest::mouseClick(d->spnMidTempoUp(), Qt::LeftButton);
            field(d, "txtPatch")->setText(QStringLiteral("5"));
            field(d, "txtCopyright")->setText(QStringLiteral("(c) Ann"));
            QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        });
        w.FileMakeMid();
        QCOMPARE(opened, (QStringList{QStringLiteral("Create .Mid File"), "4500", "1", "32", "127",
                                      QStringLiteral("Copyright \u00A9 "), "A study in C"}));
        const std::string bytes = ReadFile(mid);
        QVERIFY(bytes.size() > 60);
        QCOMPARE(bytes.substr(12, 2), std::string("\x11\x95"));  // division 4501
        QCOMPARE(static_cast<int>(bytes[36]), 4);                 // program 5 - 1
        QCOMPARE(bytes.substr(44, 3), std::string("\x00\xFF\x02", 3));
        QVERIFY(hints.contains(QStringLiteral("Making .Mid file...")));
        QCOMPARE(hints.last(), QString());
        QVERIFY(!QApplication::overrideCursor());

        // Opened again: the previous file's settings; Abort leaves it as it was.
        opened.clear();
        keyloom::uitest::AnswerNextModal<frmMidFile>([&](frmMidFile* d) {
            opened << field(d, "txtMidTempo")->text() << field(d, "txtPatch")->text()
                   << field(d, "txtCopyright")->text();
            field(d, "txtPatch")->setText(QStringLiteral("9"));
            QTest::mouseClick(d->findChild<QPushButton*>("btnAbort"), Qt::LeftButton);
        });
        w.FileMakeMid();
        QCOMPARE(opened, (QStringList{"4501", "5", "(c) Ann"}));
        QCOMPARE(ReadFile(mid), bytes);

        // Cancel writes the file with the settings read back and no texts of the dialog.
        keyloom::uitest::AnswerNextModal<frmMidFile>([&](frmMidFile* d) {
            field(d, "txtPatch")->setText(QStringLiteral("9"));
            QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        });
        w.FileMakeMid();
        const std::string cancelled = ReadFile(mid);
        QCOMPARE(static_cast<int>(cancelled[36]), 4);
        QVERIFY(cancelled.substr(44, 3) != std::string("\x00\xFF\x02", 3));

        // Miscellaneous, Play .Mid File: the player gets the file.
        w.findChild<QAction*>("mnuPlayMid")->trigger();
        QCOMPARE(ReadFile(played_), mid);
    }

    void selectOutputOpensModally() {
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        Show(w);
        QString caption;
        QString selected;
        keyloom::uitest::AnswerNextModal<frmSelectOutput>([&](frmSelectOutput* d) {
            caption = d->windowTitle();
            selected = QString::fromStdString(d->selectedOutput());
            QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        });
        w.findChild<QAction*>("mnuMiscMidiMapper")->trigger();
        QCOMPARE(caption, QStringLiteral("Select Output"));
        // The profile's choice is selected, and Cancel keeps it.
        QCOMPARE(selected, QString::fromStdString("log:" + log_));
        QCOMPARE(profile.Get("KLX", "Output"), "log:" + log_);
    }
};

QTEST_MAIN(PlayFromEntryScreenTest)
#include "PlayFromEntryScreenTest.moc"
