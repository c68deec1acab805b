// The track selection dialog: the selection text its boxes leave, and
// File, Recalc going through it.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "entry/ui/frmKLX.h"
#include "entry/ui/frmTrackSel.h"
#include "ui/UiTestSupport.h"

using keyloom::ui::frmTrackSel;

namespace {
// A click on the box itself (a check box takes clicks on its box and caption only).
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
}  // namespace

// Clicks the dialog's real check boxes and reads the selection text from its record, one character
// for each track in use, with 1 for a chosen track. Runs that block, exec and FileRecalc, have
// their answer queued beforehand by AnswerNextModal. The last test writes a small title to a
// temporary directory, opens it through the recent-titles list and checks that recalculation works
// on the chosen track and that cancelling leaves the title alone.
class TrackSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void boxesMakeTheSelectionText_data() {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<QList<int>>("clicks");  // boxes clicked in order (0 = All)
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << 16 << QList<int>{} << QString(16, '0');
        QTest::newRow("All") << 16 << QList<int>{0} << QString(16, '1');
        QTest::newRow("All then off") << 16 << QList<int>{0, 0} << QString(16, '0');
        // A single track clicked after All starts a new selection instead of taking that track
        // out, so only the third character is 1.
        QTest::newRow("All then Track 3") << 16 << QList<int>{0, 3} << QStringLiteral("0010000000000000");
        QTest::newRow("Track 1 and 16") << 16 << QList<int>{1, 16} << QStringLiteral("1000000000000001");
        // The second click on box 2 takes it back, which leaves box 5 and so a 1 in fifth place.
        QTest::newRow("Track 2 on and off") << 16 << QList<int>{2, 5, 2} << QStringLiteral("0000100000000000");
        // With 4 tracks in use the text has 4 characters. The click on box 9 has no place in it
        // and changes nothing.
        QTest::newRow("beyond the tracks in use") << 4 << QList<int>{2, 9} << QStringLiteral("0100");
        QTest::newRow("beyond the tracks in use after All") << 4 << QList<int>{0, 9} << QStringLiteral("1111");
        QTest::newRow("All with 4 tracks") << 4 << QList<int>{0} << QStringLiteral("1111");
    }
    void boxesMakeTheSelectionText() {
        QFETCH(int, tracks);
        QFETCH(QList<int>, clicks);
        QFETCH(QString, expected);
        frmTrackSel d;
        // Set before the clicks, since the number of tracks fixes both the length of the text and
        // which boxes count.
        d.SetNumberOfTracks(tracks);
        d.show();
        for (int box : clicks) {
            auto* b = d.findChild<QCheckBox*>(QStringLiteral("chkTrack%1").arg(box));
            QVERIFY(b);
            ClickBox(b);
        }
        QCOMPARE(QString::fromStdString(d.record().trackSelection), expected);
        // "All" is cleared by a single track in use, and only by one.
        if (clicks.size() >= 2 && clicks[0] == 0 && clicks[1] != 0)
            QCOMPARE(d.chkTrack(0)->isChecked(), clicks[1] > tracks);
    }

    void okLeavesOkayCancelLeavesNothing() {
        frmTrackSel d;
        d.SetNumberOfTracks(16);
        QCOMPARE(d.windowTitle(), QStringLiteral("Tracks"));
        QCOMPARE(d.findChild<QPushButton*>("btnSelTrkOK")->text(), QStringLiteral("OK"));
        QVERIFY(d.findChild<QPushButton*>("btnSelTrkOK")->isDefault());
        QCOMPARE(d.findChild<QPushButton*>("btnSelTrkCancel")->text(), QStringLiteral("Cancel"));

        keyloom::uitest::AnswerNextModal<frmTrackSel>([](frmTrackSel* dlg) {
            ClickBox(dlg->chkTrack(2));
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnSelTrkOK"), Qt::LeftButton);
        });
        // exec returns a plain int, and QCOMPARE needs the same type on both sides, hence the
        // cast.
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        QCOMPARE(d.record().dialogResult, std::string("okay"));
        QCOMPARE(d.record().trackSelection, std::string("0100000000000000"));
        QVERIFY(d.record().AnySelected());

        // Shown again: every box cleared; Esc cancels with an all-"0" text.
        keyloom::uitest::AnswerNextModal<frmTrackSel>([](frmTrackSel* dlg) {
            // The dialog object is the same as before, so the choice of track 2 must have been
            // cleared on showing it again.
            QVERIFY(!dlg->chkTrack(2)->isChecked());
            // All is switched on before Esc, so that the all-0 text afterwards proves the
            // selection was discarded and not merely never made.
            ClickBox(dlg->chkTrack(0));
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        // The okay left by the first run must be gone too, or a caller would take the cancelled
        // run for a confirmed one.
        QCOMPARE(d.record().dialogResult, std::string());
        QCOMPARE(d.record().trackSelection, std::string(16, '0'));
        QVERIFY(!d.record().AnySelected());
    }

    void recalcRunsOnTheChosenTracks() {
        keyloom::test::TempDir dir;
        keyloom::uitest::UsePrivateProfile(dir);
        // A title with two items on track 2 and none in its settings file.
        keyloom::test::WriteFile(dir / "data/WALTZ.PLY/WALTZ.PLY", "");
        // The file name ends in the two-digit track number. The records follow each other without
        // line breaks, so their blanks are part of the data. END closes the track and is not
        // counted as an item.
        keyloom::test::WriteFile(dir / "data/WALTZ.PLY/WALTZ02",
                                 std::string("C    4q         0   64 1   ") + "D    4h         0   64 1   " +
                                     "END                        ");
        keyloom::ShellState shell = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        keyloom::ui::frmKLX w(shell, profile);
        w.Load(QSize(640, 480));
        TitleOpen(w, dir / "data/WALTZ.PLY/WALTZ.PLY");
        // The empty settings file gives a count of 0 although the track file holds two items; the
        // 2 found later can therefore come only from the recalculation.
        QCOMPARE(w.piece().itemCount.Get(2), int16_t{0});

        keyloom::uitest::AnswerNextModal<frmTrackSel>([](frmTrackSel* dlg) {
            ClickBox(dlg->chkTrack(2));
            QTest::mouseClick(dlg->findChild<QPushButton*>("btnSelTrkOK"), Qt::LeftButton);
        });
        w.FileRecalc();
        QCOMPARE(w.piece().itemCount.Get(2), int16_t{2});
        QCOMPARE(w.piece().duration.Get(2, 2), 18000);  // a half note at tempo 60
        // The label names count from 0, so track 2 is shown by lblTrkDat1.
        QCOMPARE(w.findChild<QLabel*>("lblTrkDat1")->text(), QStringLiteral("2"));
        QVERIFY(w.piece().unsavedChanges);
        // No override cursor may be left behind, or the whole application would keep showing it.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Cancel: nothing is recalculated.
        w.piece().unsavedChanges = false;
        // The flag was cleared just above because the first recalculation had set it. If it is
        // still false after Cancel, the title was not touched.
        keyloom::uitest::AnswerNextModal<frmTrackSel>([](frmTrackSel* dlg) { dlg->reject(); });
        w.FileRecalc();
        QVERIFY(!w.piece().unsavedChanges);
    }

private:
    // Opens a title through the recent-titles list (no file dialog).
    void TitleOpen(keyloom::ui::frmKLX& w, const std::string& settingsPath) {
        // The path goes to the top of the list, which is why index 0 opens it on the next line.
        w.PutOnRecentList(settingsPath);
        w.FileOpenRecent(0);
        QVERIFY(w.piece().titleOpen);
        w.model().ExitToMenu();
    }
};

QTEST_MAIN(TrackSelectionTest)
#include "TrackSelectionTest.moc"
