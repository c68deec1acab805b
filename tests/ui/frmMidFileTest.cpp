// The export options dialog: its fields as they open, the spin control, the
// refusals of OK and the three buttons' results.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "midifile/ui/frmMidFile.h"

using namespace keyloom;
using keyloom::ui::frmMidFile;

namespace {

// Drives the export options dialog the way a user would and reads the outcome from options(),
// button() and dialogResult(). Previous builds the record each test starts from: patch 5, volume
// 100 and a comment of two lines, with the remaining settings at their defaults. The dialogs are
// opened with show() and not exec(), so a test can click and look at the result without a nested
// event loop. Tests that depend on keyboard focus wait for the window to become active first.
MidFileOptions Previous() {
    ExportSettings settings;
    settings.exportPatch = 5;
    settings.exportVolume = 100;
    return MidFileOptionsFor(settings, "A waltz\r\nin three");
}

// Gives null when the name is unknown or belongs to another kind of widget. The txtTitle field is
// a QPlainTextEdit, so it has to be looked up separately.
QLineEdit* Field(const QDialog& dlg, const char* name) { return dlg.findChild<QLineEdit*>(name); }

}  // namespace

class frmMidFileTest : public QObject {
    Q_OBJECT
private slots:
    void FieldsOpenWithTheRecordsTexts() {
        frmMidFile dlg;
        dlg.SetOptions(Previous());
        dlg.show();
        // Qt reports a focus widget only for an active window, so the focus check further down
        // needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Create .Mid File"));
        // Neither this tempo nor the reverb of 32 below is set in Previous; both are defaults.
        QCOMPARE(Field(dlg, "txtMidTempo")->text(), QStringLiteral("4500"));
        QCOMPARE(Field(dlg, "txtPatch")->text(), QStringLiteral("5"));
        QCOMPARE(Field(dlg, "txtReverb")->text(), QStringLiteral("32"));
        QCOMPARE(Field(dlg, "txtVolume")->text(), QStringLiteral("100"));
        QCOMPARE(Field(dlg, "txtCopyright")->text(), QStringLiteral("Copyright \u00A9 "));
        QCOMPARE(Field(dlg, "txtCopyright")->maxLength(), 255);
        // The line break in the comment, two characters long, arrives as a single blank.
        QCOMPARE(dlg.findChild<QPlainTextEdit*>("txtTitle")->toPlainText(), QStringLiteral("A waltz in three"));
        const std::pair<const char*, const char*> labels[] = {
            {"lblMidTempo", "Adjust Tempo"},   {"lblFaster", "faster"},
            {"lblSlower", "slower"},           {"lblPatch", "Patch (1-128)"},
            {"lblReverb", "Reverb Depth (0-127)"}, {"lblVolume", "Volume (0-127)"},
            {"lblCopyright", "Copyright"},     {"lblTitle", "Title and General Description"},
        };
        for (const auto& [name, text] : labels) QCOMPARE(dlg.findChild<QLabel*>(name)->text(), QString::fromLatin1(text));
        // The ampersand marks the shortcut letter and is part of what text() returns.
        const std::pair<const char*, const char*> buttons[] = {
            {"btnOK", "&OK"}, {"btnCancel", "&Cancel"}, {"btnAbort", "&Abort"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(dlg.findChild<QPushButton*>(name)->text(), QString::fromLatin1(text));
        QVERIFY(dlg.findChild<QWidget*>("spnMidTempo"));
        QCOMPARE(QApplication::focusWidget(), Field(dlg, "txtMidTempo"));
        // The copyright sign reaches the record as its Latin-1 byte.
        QCOMPARE(dlg.options().txtCopyright, std::string("Copyright \xA9 "));
    }

    void SpinControlStepsAdjustTempo() {
        frmMidFile dlg;
        dlg.SetOptions(Previous());
        dlg.show();
        // Being exposed is enough here, as mouse clicks are sent straight to the widget and need
        // no focus.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.spnMidTempoUp(), Qt::LeftButton);
        QCOMPARE(dlg.txtMidTempo()->text(), QStringLiteral("4501"));
        // Each click moves the tempo by 1: up from 4500 to 4501, then twice down to 4499.
        QTest::mouseClick(dlg.spnMidTempoDown(), Qt::LeftButton);
        QTest::mouseClick(dlg.spnMidTempoDown(), Qt::LeftButton);
        QCOMPARE(dlg.txtMidTempo()->text(), QStringLiteral("4499"));
    }

    void OkRefusesAFieldOutOfRangeAndKeepsTheDialogOpen() {
        struct Case {
            const char* field;
            const char* text;
        };
        // The numbers lie just outside the limits: patch runs from 1 to 128, reverb and volume end
        // at 127, and volume may not be negative. A tempo of 0 or 32768 is refused, and so is text
        // that is no number.
        const Case cases[] = {
            {"txtPatch", "0"},    {"txtPatch", "129"},    {"txtReverb", "128"},
            {"txtVolume", "128"}, {"txtVolume", "-1"},    {"txtMidTempo", "0"},
            {"txtMidTempo", "32768"}, {"txtMidTempo", "fast"},
        };
        for (const Case& c : cases) {
            // A new dialog for each case, so that a refused text from one case cannot cause the
            // refusal in the next.
            frmMidFile dlg;
            dlg.SetOptions(Previous());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            // setText bypasses any validator on the field, so the bad text surely reaches the
            // check made by OK.
            Field(dlg, c.field)->setText(QString::fromLatin1(c.text));
            QTest::mouseClick(dlg.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            QVERIFY2(dlg.isVisible(), c.text);
            // The refusal puts the focus on the offending field and leaves its text as typed,
            // ready to be corrected.
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.field));
            QCOMPARE(Field(dlg, c.field)->text(), QString::fromLatin1(c.text));
        }
    }

    void ButtonsLeaveTheirResults() {
        struct Case {
            const char* button;
            MidFileButton result;
            const char* dialogResult;
        };
        // Only Abort leaves a word in dialogResult. OK and Cancel both leave it empty, so callers
        // must tell them apart by button().
        const Case cases[] = {
            {"btnOK", MidFileButton::Ok, ""},
            {"btnCancel", MidFileButton::Cancel, ""},
            {"btnAbort", MidFileButton::Abort, "abort"},
        };
        for (const Case& c : cases) {
            frmMidFile dlg;
            dlg.SetOptions(Previous());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            Field(dlg, "txtPatch")->setText(QStringLiteral("12"));
            QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
            QVERIFY2(!dlg.isVisible(), c.button);
            QCOMPARE(dlg.button(), c.result);
            QCOMPARE(dlg.dialogResult(), std::string(c.dialogResult));
            // The typed 12 replaces the 5 from Previous whichever button was used. Cancel and
            // Abort do not restore the old options, so a caller has to look at the button before
            // using them.
            QCOMPARE(dlg.options().txtPatch, std::string("12"));
        }
    }

    void EscDoesNothingAndClosingTheWindowAborts() {
        frmMidFile dlg;
        dlg.SetOptions(Previous());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // QDialog by default rejects on Esc; this dialog must stay open.
        QTest::keyClick(Field(dlg, "txtPatch"), Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        dlg.close();
        QVERIFY(!dlg.isVisible());
        // Closing the window leaves the same word as the Abort button.
        QCOMPARE(dlg.dialogResult(), std::string("abort"));
    }

    void EnterMovesToTheNextFieldAndUpGoesBack() {
        frmMidFile dlg;
        dlg.SetOptions(Previous());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        const char* order[] = {"txtMidTempo", "txtPatch", "txtReverb", "txtVolume", "txtCopyright", "txtTitle"};
        // Six fields give five steps; the bound i + 1 stops the loop on the last field, whose
        // Return is tested separately.
        for (size_t i = 0; i + 1 < std::size(order); ++i) {
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(order[i]));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtTitle"));
        // A plain text edit would normally insert a line break on Return. Here the key moves on to
        // btnOK, and the checks below confirm that the title is unchanged and that OK was not
        // pressed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnOK"));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.findChild<QPlainTextEdit*>("txtTitle")->toPlainText(), QStringLiteral("A waltz in three"));
        // Two steps back from btnOK: first to txtTitle, then to txtCopyright.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtCopyright"));
    }
};

QTEST_MAIN(frmMidFileTest)
#include "frmMidFileTest.moc"
