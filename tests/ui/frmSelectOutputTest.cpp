// Select Output: the outputs listed, the choice kept in the profile, and the
// test scale played on the chosen output.
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "playback/ui/frmSelectOutput.h"
#include "shell/Profile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using namespace keyloom::test;
using keyloom::ui::frmSelectOutput;

namespace {

// Gives the index of the name in listedOutputs(), which the tests use as the row in lstOutputs().
// The two must therefore keep the same order. A name that is not listed gives -1, and
// setCurrentRow(-1) would leave the list with no current row.
int RowOf(const frmSelectOutput& dlg, const std::string& name) {
    const auto names = dlg.listedOutputs();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Each slot runs as a separate test with its own temporary directory, profile and ScriptedUi, so
// no stored choice passes from one test to the next. What a test needs in the profile is written
// before the dialog is constructed.
class frmSelectOutputTest : public QObject {
    Q_OBJECT
private slots:
    void ListsTheSynthesizerWithItsSoundFontAndSelectsTheProfilesChoice() {
        TempDir dir;
        Profile profile(dir / "profile.ini");
        QVERIFY(profile.Write("KLX", "SoundFont", "/fonts/GM.sf2").has_value());
        ScriptedUi ui;
        frmSelectOutput dlg(profile, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.objectName(), QStringLiteral("frmSelectOutput"));
        QVERIFY(dlg.isModal());
        const auto names = dlg.listedOutputs();
        QVERIFY(!names.empty());
        QCOMPARE(names.front(), std::string("synth"));
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test. The number of ALSA outputs is left open.
        for (const std::string& name : names) QVERIFY(name == "synth" || name.rfind("alsa:", 0) == 0);
        QCOMPARE(dlg.lstOutputs()->item(0)->text(), QStringLiteral("Built-in synthesizer (SoundFont /fonts/GM.sf2)"));
        // No choice stored yet: the built-in synthesizer.
        QCOMPARE(dlg.selectedOutput(), std::string("synth"));
    }

    void OkSavesTheChoiceAndCancelKeepsTheOldOne() {
        TempDir dir;
        Profile profile(dir / "profile.ini");
        // The / binds tighter than the +, so the path is joined first and then gets its "log:"
        // prefix.
        const std::string log = "log:" + dir / "sent.log";
        QVERIFY(profile.Write("KLX", "Output", log).has_value());
        ScriptedUi ui;
        frmSelectOutput dlg(profile, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A stored choice that is not a listed output is shown and selected.
        QCOMPARE(dlg.selectedOutput(), log);
        // Moves the selection off the stored output, so that Cancel has a change to drop.
        dlg.lstOutputs()->setCurrentRow(RowOf(dlg, "synth"));
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.record().dialogResult, std::string());
        QCOMPARE(profile.Get("KLX", "Output"), log);

        // The same dialog object is shown again, and its selection must come from the profile, not
        // from the row left at Cancel.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.selectedOutput(), log);
        dlg.lstOutputs()->setCurrentRow(RowOf(dlg, "synth"));
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.record().dialogResult, std::string("okay"));
        QCOMPARE(dlg.record().output, std::string("synth"));
        QCOMPARE(profile.Get("KLX", "Output"), std::string("synth"));
        QVERIFY(ui.messages.empty());
    }

    void TestPlaysAScaleOnTheChosenOutput() {
        TempDir dir;
        Profile profile(dir / "profile.ini");
        const std::string logPath = dir / "sent.log";
        QVERIFY(profile.Write("KLX", "Output", "log:" + logPath).has_value());
        ScriptedUi ui;
        frmSelectOutput dlg(profile, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The spy has to be connected before the click, or an early signal would be missed.
        QSignalSpy finished(&dlg, &frmSelectOutput::testFinished);
        auto* test = dlg.findChild<QPushButton*>("btnTest");
        QCOMPARE(test->text(), QStringLiteral("&Test"));
        QTest::mouseClick(test, Qt::LeftButton);
        QVERIFY(dlg.testing());
        // The scale is still running when the click returns. wait() runs the event loop until the
        // signal comes, and gives false after 30 seconds.
        QVERIFY(finished.wait(30000));
        QVERIFY(!dlg.testing());
        QVERIFY(test->isEnabled());
        QVERIFY(ui.messages.empty());
        const std::string sent = ReadFile(logPath);
        // Note-ons on the first MIDI channel with velocity 5A (90), from 3C (60, middle C) up the
        // C major scale to 48 (72), then All Sound Off. Each is only searched for, so their order
        // is not checked.
        for (const char* note : {" 90 3C 5A", " 90 3E 5A", " 90 40 5A", " 90 41 5A", " 90 43 5A", " 90 45 5A",
                                 " 90 47 5A", " 90 48 5A", " B0 78 00"})
            QVERIFY2(sent.find(note) != std::string::npos, note);
        // Testing does not change the choice.
        QCOMPARE(profile.Get("KLX", "Output"), "log:" + logPath);
    }

    void TestOnAnOutputThatCannotOpenShowsTheMessage() {
        TempDir dir;
        Profile profile(dir / "profile.ini");
        // Nothing creates no-such-dir, so the log file in it can't be opened.
        QVERIFY(profile.Write("KLX", "Output", "log:" + dir / "no-such-dir/sent.log").has_value());
        ScriptedUi ui;
        frmSelectOutput dlg(profile, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnTest"), Qt::LeftButton);
        // No wait is needed here: the failure has to be reported before the click returns.
        QVERIFY(!dlg.testing());
        QCOMPARE(ui.messages.size(), size_t{1});
        QCOMPARE(ui.messages[0].text, std::string("Can't open the MIDI interface - error 7"));
    }
};

QTEST_MAIN(frmSelectOutputTest)
#include "frmSelectOutputTest.moc"
