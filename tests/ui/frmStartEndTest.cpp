// The Play dialog: its texts, the refusals that keep it open with their
// messages, and the positions it leaves when OK passes.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "playback/PlaybackFixtures.h"
#include "playback/ui/frmStartEnd.h"

using namespace keyloom;
using namespace keyloom::test;
using keyloom::ui::frmStartEnd;

namespace {

// ThreeTracksWithLocations, with a start position left by an earlier performance.
Piece ThreeTracks() {
    // The 9 on track 2 serves as a marker. A refused or cancelled dialog must leave it there,
    // while OK replaces it with 1 or 0, depending on whether a start location was given.
    Piece piece = ThreeTracksWithLocations();
    piece.playPosition.Set(2, 9);
    return piece;
}

}  // namespace

// Each test builds its own piece and hands it to the dialog, then checks both the dialog's record
// and the positions in the piece, because OK writes to both. Tests that look at the keyboard focus
// wait for the window to be active, not just exposed, since focusWidget() is null while no window
// of the application has the focus.
class frmStartEndTest : public QObject {
    Q_OBJECT
private slots:
    void CaptionAndTexts() {
        Piece piece = ThreeTracks();
        ScriptedUi ui;
        frmStartEnd dlg(piece, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Play"));
        QCOMPARE(dlg.objectName(), QStringLiteral("frmStartEnd"));
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(dlg.findChild<QLabel*>("lblStart")->text(), QStringLiteral("Start at Location"));
        QCOMPARE(dlg.findChild<QLabel*>("lblEnd")->text(), QStringLiteral("End at Location"));
        QCOMPARE(dlg.findChild<QLabel*>("lblExplain1")->text(),
                 QStringLiteral("Just press or click OK for the whole piece"));
        // The two spaces before 'End at' are part of the expected text.
        QCOMPARE(dlg.findChild<QLabel*>("lblExplain2")->text(), QStringLiteral("Use TAB or mouse to select  'End at'"));
        auto* ok = dlg.findChild<QPushButton*>("btnOK");
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(dlg.findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("&Cancel"));
        QVERIFY(dlg.findChild<QLineEdit*>("txtStart")->text().isEmpty());
        QVERIFY(dlg.findChild<QLineEdit*>("txtEnd")->text().isEmpty());
    }

    // Runs OK on inputs that must be refused, some with a message and some silently. In either
    // case the dialog stays open, its result stays empty and the piece keeps its positions.
    void InvalidLocationKeepsTheDialogOpenWithItsMessage() {
        struct Case {
            const char* start;
            const char* end;
            const char* message;  // "" for a silent refusal
            const char* focus;
        };
        // In the first case Start 7 is refused for Track 3. In the second, Start 2 passes and End
        // 7 is refused, so the focus belongs in txtEnd. Text that is no number, and an End of 51,
        // are refused without a message. A null focus means that the focus is not checked.
        const Case cases[] = {
            {"7", "", "Start location for Track 3 is invalid", "txtStart"},
            {"2", "7", "End location for Track 3 is invalid", "txtEnd"},
            {"abc", "", "", "txtStart"},
            {"", "51", "", "txtEnd"},
            {"5", "2", "", nullptr},  // End below Start: nothing happens
        };
        // A fresh piece and dialog for each case keep one refusal from affecting the next. A
        // failed check returns from the whole function, so the cases after it don't run.
        for (const Case& c : cases) {
            Piece piece = ThreeTracks();
            ScriptedUi ui;
            frmStartEnd dlg(piece, ui);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            dlg.txtStart()->setText(QString::fromLatin1(c.start));
            dlg.txtEnd()->setText(QString::fromLatin1(c.end));
            if (!c.focus) dlg.txtEnd()->setFocus();
            QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            // The typed start text is printed on failure, to tell which case it was.
            QVERIFY2(dlg.isVisible(), c.start);
            QCOMPARE(dlg.record().dialogResult, std::string());
            // Looks at the first character, which is the terminating zero when the message is
            // empty.
            if (*c.message) {
                QCOMPARE(ui.messages.size(), size_t{1});
                QCOMPARE(ui.messages[0].text, std::string(c.message));
                QCOMPARE(ui.messages[0].title, std::string("Start-End selection"));
                QCOMPARE(ui.messages[0].icon, MsgIcon::Stop);
                QCOMPARE(ui.messages[0].buttons, MsgButtons::Ok);
            } else {
                QVERIFY(ui.messages.empty());
            }
            if (c.focus) QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
            // The fields keep what was typed; the piece is unchanged.
            QCOMPARE(dlg.txtStart()->text(), QString::fromLatin1(c.start));
            QCOMPARE(piece.playPosition.Get(2), int16_t{9});
            QCOMPARE(piece.playEnd.Get(1), int16_t{5});
        }
    }

    void OkWithBothEmptyPlaysEveryTrackFromItsFirstEvent() {
        Piece piece = ThreeTracks();
        ScriptedUi ui;
        frmStartEnd dlg(piece, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The start field must have the focus as soon as the dialog opens, so that Enter alone
        // plays the whole piece.
        QCOMPARE(QApplication::focusWidget(), dlg.txtStart());
        // Enter presses the default button.
        QTest::keyClick(dlg.txtStart(), Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.record().dialogResult, std::string("okay"));
        // An empty field is recorded as location 0.
        QCOMPARE(dlg.record().range.startLocation, 0);
        QCOMPARE(dlg.record().range.endLocation, 0);
        // Track 2 is included: its marker 9 gives way to 1, although the track is empty.
        for (int k = 1; k <= 3; ++k) QCOMPARE(piece.playPosition.Get(k), int16_t{1});
        QCOMPARE(piece.playEnd.Get(1), int16_t{5});
        QCOMPARE(piece.playEnd.Get(3), int16_t{3});
        QVERIFY(ui.messages.empty());
    }

    // Start 2 and End 5 become item numbers for each track: track 1 plays items 2 to 4 and track 3
    // items 2 to 3. The fields are filled by key presses, so moving between them with Tab and Up
    // is tested as well.
    void OkWithLocationsSetsTheStartAndEndItems() {
        Piece piece = ThreeTracks();
        ScriptedUi ui;
        frmStartEnd dlg(piece, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.txtStart(), "2");
        QTest::keyClick(dlg.txtStart(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dlg.txtEnd());
        QTest::keyClicks(dlg.txtEnd(), "5");
        // Up in the end field goes back to the start field, and OK must still take both values.
        QTest::keyClick(dlg.txtEnd(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), dlg.txtStart());
        QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QCOMPARE(dlg.record().dialogResult, std::string("okay"));
        QCOMPARE(dlg.record().range.startLocation, 2);
        QCOMPARE(dlg.record().range.endLocation, 5);
        QCOMPARE(piece.playPosition.Get(1), int16_t{2});
        QCOMPARE(piece.playPosition.Get(2), int16_t{0});  // an empty track is not scheduled
        QCOMPARE(piece.playPosition.Get(3), int16_t{2});
        QCOMPARE(piece.playEnd.Get(1), int16_t{4});
        QCOMPARE(piece.playEnd.Get(3), int16_t{3});
    }

    void EscCancelsAndShowingAgainEmptiesTheFields() {
        Piece piece = ThreeTracks();
        ScriptedUi ui;
        frmStartEnd dlg(piece, ui);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.txtStart(), "2");
        // The key goes to the text field, and must still close the dialog from there.
        QTest::keyClick(dlg.txtStart(), Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.record().dialogResult, std::string());
        QCOMPARE(piece.playPosition.Get(2), int16_t{9});
        // Showing the same object again must clear the "2" typed before, or a plain Enter would no
        // longer mean the whole piece.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.txtStart()->text().isEmpty());
    }
};

// Supplies main(), which sets up the application object and runs the slots. The .moc include below
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(frmStartEndTest)
#include "frmStartEndTest.moc"
