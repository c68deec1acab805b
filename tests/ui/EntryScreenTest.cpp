// The entry screen wired to its model: a first bar typed with real key
// events lands in the track file; Esc returns to menu mode.
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include "entry/ui/frmKLX.h"
#include "model/TrackFile.h"
#include "shell/ui/HelpWindow.h"
#include "shell/Shell.h"
#include "ui/UiTestSupport.h"

using keyloom::ui::frmKLX;

class EntryScreenTest : public QObject {
    Q_OBJECT

    keyloom::test::TempDir dir_;
    keyloom::ShellState shell_ = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());

    QWidget* Focused() { return QApplication::focusWidget(); }
    QLineEdit* Field(frmKLX& w, const char* name) { return w.findChild<QLineEdit*>(QLatin1String(name)); }

    // Types `text` into the focused field and presses `key`.
    void Type(const char* text, Qt::Key key = Qt::Key_Return) {
        QWidget* f = Focused();
        QVERIFY(f);
        if (*text) QTest::keyClicks(f, QString::fromLatin1(text));
        QTest::keyClick(f, key);
    }

    // New title NAME through the File command, answering the name box.
    void NewTitle(frmKLX& w, const QString& name) {
        keyloom::uitest::AnswerNextModal<QInputDialog>([name](QInputDialog* d) {
            d->setTextValue(name);
            d->accept();
        });
        w.FileNew();
        // The window becomes active again once the box has gone (the
        // offscreen platform has no window manager to do it).
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    void initTestCase() { keyloom::uitest::UsePrivateProfile(dir_); }

    void firstBarIsTypedIntoTheTrackFile() {
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        NewTitle(w, QStringLiteral("sonata"));
        QVERIFY(w.piece().titleOpen);
        QCOMPARE(w.findChild<QLabel*>("lblTitle")->text(), QStringLiteral("SONATA"));
        // Input mode: File, Edit, Play and Miscellaneous hidden, Help stays.
        QVERIFY(!w.findChild<QMenu*>("mnuFile")->menuAction()->isVisible());
        QVERIFY(!w.findChild<QMenu*>("mnuMisc")->menuAction()->isVisible());
        QVERIFY(w.findChild<QMenu*>("mnuHelp")->menuAction()->isVisible());
        QVERIFY(Field(w, "txtTempo")->isVisible());
        QCOMPARE(Focused(), Field(w, "txtTempo"));
        QCOMPARE(w.findChild<QLabel*>("pnlComment2")->text(),
                 QStringLiteral("Accept=F12 or Alt + i; Exit=Esc or Alt + x ;Next input=Enter or Tab;"
                                "Previous input=up arrow or Shift+Tab"));

        // The whole text is selected on focus, so typing replaces it.
        Type("60");
        QCOMPARE(Focused(), Field(w, "txtTrack"));
        QCOMPARE(w.findChild<QLabel*>("pnlComment1")->text(), QStringLiteral("Enter track number (1-16)"));
        // A click elsewhere leaves Track with its check: 99 is refused, the
        // last valid track comes back and the focus returns.
        QTest::keyClicks(Focused(), QStringLiteral("99"));
        QTest::mouseClick(Field(w, "txtBar"), Qt::LeftButton);
        QTRY_COMPARE(Focused(), Field(w, "txtTrack"));
        QCOMPARE(Field(w, "txtTrack")->text(), QStringLiteral("1"));
        QTRY_COMPARE(Field(w, "txtTrack")->selectedText(), QStringLiteral("1"));
        Type("1");
        QCOMPARE(Focused(), Field(w, "txtItem"));
        QCOMPARE(Field(w, "txtItem")->text(), QStringLiteral("1"));
        Type("");
        QCOMPARE(Focused(), Field(w, "txtBar"));
        Type("1");
        QCOMPARE(Focused(), Field(w, "txtNote"));
        Type("eb");  // typed e then b: the flat
        QCOMPARE(Field(w, "txtNote")->text(), QStringLiteral("Eb"));
        QCOMPARE(Focused(), Field(w, "txtOcta"));
        Type("4");
        Type("Q");  // note values are small letters
        QCOMPARE(Field(w, "txtDur")->text(), QStringLiteral("q"));
        Type("0");
        QCOMPARE(Focused(), Field(w, "txtDyn"));
        Type("64", Qt::Key_F12);

        // Item 1 is on disk, the end marker after it, and the table shows 1.
        const std::string trackFile = dir_ / "data/SONATA.PLY/SONATA01";
        const std::string bytes = keyloom::test::ReadFile(trackFile);
        QCOMPARE(bytes.size(), size_t{2 * keyloom::kItemRecordSize});
        QCOMPARE(bytes.substr(0, 27), std::string("Eb   4q         0   64 1   "));
        QCOMPARE(bytes.substr(27, 27), std::string("END                        "));
        QCOMPARE(w.findChild<QLabel*>("lblTrkDat0")->text(), QStringLiteral("1"));
        QCOMPARE(Field(w, "txtItem")->text(), QStringLiteral("2"));
        QVERIFY(w.piece().unsavedChanges);

        // The next item starts from the last accepted values; Home on Measure
        // takes the next bar and moves to Note.
        QCOMPARE(Focused(), Field(w, "txtBar"));
        QTest::keyClick(Focused(), Qt::Key_Home);
        QCOMPARE(Field(w, "txtBar")->text(), QStringLiteral("2"));
        QCOMPARE(Focused(), Field(w, "txtNote"));
        // F2 on Note: the sustain pedal word.
        QTest::keyClick(Focused(), Qt::Key_F2);
        QCOMPARE(Field(w, "txtNote")->text(), QStringLiteral("SUSON"));
        // Up goes back to Measure without checking Note.
        QTest::keyClick(Focused(), Qt::Key_Up);
        QCOMPARE(Focused(), Field(w, "txtBar"));
        // A key of a later operation does nothing (F11 on Measure).
        QTest::keyClick(Focused(), Qt::Key_F11);
        QCOMPARE(Focused(), Field(w, "txtBar"));
        QCOMPARE(Field(w, "txtItem")->text(), QStringLiteral("2"));

        // Esc: menu mode again.
        QTest::keyClick(Focused(), Qt::Key_Escape);
        QVERIFY(w.findChild<QMenu*>("mnuFile")->menuAction()->isVisible());
        QVERIFY(w.findChild<QMenu*>("mnuEdit")->menuAction()->isVisible());
        QVERIFY(w.findChild<QMenu*>("mnuPlay")->menuAction()->isVisible());
        QVERIFY(w.findChild<QMenu*>("mnuMisc")->menuAction()->isVisible());
        for (const char* name : {"txtTempo", "txtTrack", "txtItem", "txtBar", "txtNote", "txtOcta", "txtDur",
                                 "txtAdj", "txtDyn"}) {
            QVERIFY2(!Field(w, name)->isVisible(), name);
            QVERIFY2(Field(w, name)->text().isEmpty(), name);
        }
        QVERIFY(!w.findChild<QPushButton*>("btnAccept")->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>("btnExitKLXfrm")->isEnabled());
        QCOMPARE(w.findChild<QLabel*>("pnlComment2")->text(), QStringLiteral("Select a Menu Item"));
        QCOMPARE(w.findChild<QLabel*>("pnlComment1")->text(), QString());

        // Edit, Add/Edit/Scan Notes comes back to input mode, appending.
        w.findChild<QAction*>("mnuEdtNotes")->trigger();
        QCOMPARE(Focused(), Field(w, "txtTempo"));
        QCOMPARE(Field(w, "txtTempo")->text(), QStringLiteral("60"));
        // Alt+X is Exit to Menu as well.
        QTest::keyClick(Focused(), Qt::Key_X, Qt::AltModifier);
        QVERIFY(w.findChild<QMenu*>("mnuFile")->menuAction()->isVisible());
    }

    void menusCarryTheirNamesAndLaterCommandsAreDisabled() {
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        struct Item {
            const char* name;
            const char* caption;
            bool enabled;
        };
        const Item items[] = {
            {"mnuFilNew", "&New...", true},
            {"mnuFilOpen", "&Open...", true},
            {"mnuFilRecalc", "&Recalc...", true},
            {"mnuFilDelete", "&Delete", true},
            {"mnuFilSave", "&Save", true},
            {"mnuFilMid", "&Make .MID file...", true},
            {"mnuFilExit", "E&xit", true},
            {"mnuEdtNotes", "Add/Edit/Scan &Notes...", true},
            {"mnuEdtDynamics", "Edit &Dynamics...", false},
            {"mnuEdtRests", "S&et a Track to Rests", false},
            {"mnuPlyMusic1", "Play the &Music...", true},
            {"mnuPlyBalance", "&Balance Tracks...", false},
            {"mnuPlySuppress", "&Suppress...", true},
            {"mnuPlyReinstate", "&Reinstate...", true},
            {"mnuMisParameters", "&Set Parameters...", false},
            {"mnuMisDirectory", "Change &Directory...", false},
            {"mnuMiscMidiMapper", "Select &Output...", true},
            {"mnuPlayMid", "&Play .Mid File", true},
            {"mnuHelpOverview", "&Overview", false},
            {"mnuHelpContents", "&Contents", true},
            {"mnuHelpUsingHelp", "&Using Help", true},
            {"mnuHelpAbout", "&About Keyloom", false},
        };
        for (const Item& it : items) {
            auto* a = w.findChild<QAction*>(QLatin1String(it.name));
            QVERIFY2(a, it.name);
            QCOMPARE(a->text(), QString::fromLatin1(it.caption));
            QVERIFY2(a->isEnabled() == it.enabled, it.name);
        }
        QCOMPARE(w.findChild<QMenu*>("mnuMisc")->title(), QStringLiteral("&Miscellaneous"));
        // At exactly 640 pixels the Resolution command stays hidden.
        QVERIFY(!w.findChild<QAction*>("mnuMiscResolution")->isVisible());
        // The table: 16 rows of track numbers.
        for (int i = 0; i < 16; ++i) {
            auto* num = w.findChild<QLabel*>(QStringLiteral("lblTrkNum%1").arg(i));
            QVERIFY(num);
            QCOMPARE(num->text(), QString::number(i + 1));
            QVERIFY(w.findChild<QLabel*>(QStringLiteral("lblTrkDat%1").arg(i)));
        }
        QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QStringLiteral("Items Entered"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Keyloom - Current File Directory: ") +
                                      QString::fromStdString(dir_ / "data"));
        // The layout from twips: txtTempo at left 2160, top 1080, 495 x 285.
        QCOMPARE(w.findChild<QLineEdit*>("txtTempo")->geometry(), QRect(144, 72, 33, 19));
        QCOMPARE(w.findChild<QPushButton*>("btnAccept")->geometry(), QRect(144, 312, 89, 25));
        QCOMPARE(w.findChild<QPushButton*>("btnAccept")->text(), QStringLiteral("Accept &Item"));
        QCOMPARE(w.findChild<QPushButton*>("btnExitKLXfrm")->text(), QStringLiteral("E&xit to Menu"));
    }

    void helpOpensTheTopicOfTheField() {
        keyloom::test::TempDir helpDir;
        keyloom::test::WriteFile(helpDir / "KLX.HLP",
                                 "<html><body><h1>Contents</h1><p><a name=\"2\">Tempo</a></p>"
                                 "<p><a name=\"11\">File menu</a></p></body></html>");
        keyloom::ShellState shell = shell_;
        shell.helpFilePath = helpDir / "KLX.HLP";
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell, profile);
        w.Load(QSize(640, 480));
        w.show();
        w.findChild<QAction*>("mnuHelpContents")->trigger();
        auto* help = w.helpWindow();
        QVERIFY(help->isVisible());
        QVERIFY(help->findChild<QTextBrowser*>("txtHelpText")->toPlainText().contains("File menu"));
        QCOMPARE(help->currentAnchor(), QString());
        // F1 on a field: its help topic.
        w.model().TitleOpened(true);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.findChild<QLineEdit*>("txtTempo"), Qt::Key_F1);
        QCOMPARE(help->currentAnchor(), QStringLiteral("2"));
        // A topic the file does not hold shows its first page.
        w.ShowHelp(27);
        QCOMPARE(help->currentAnchor(), QString());

        // Without the help file: the start-up message, once asked.
        keyloom::ShellState noHelp = shell_;
        noHelp.helpFilePath = helpDir / "MISSING/KLX.HLP";
        frmKLX w2(noHelp, profile);
        QString title;
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            box->accept();
        });
        w2.ShowHelp(0);
        QCOMPARE(title, QStringLiteral("Help file not available"));
    }

    void editWithoutATitleSaysSo() {
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        QString text, title;
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            box->accept();
        });
        w.FileRecalc();
        QCOMPARE(text, QStringLiteral("No file has yet been opened"));
        QCOMPARE(title, QStringLiteral("   "));

        // The Edit heading says the same, and offers nothing.
        w.show();
        auto* edit = w.findChild<QMenu*>("mnuEdit");
        text.clear();
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            box->accept();
        });
        edit->popup(w.mapToGlobal(QPoint(40, 0)));
        QTRY_COMPARE(text, QStringLiteral("No file has yet been opened"));
        QTRY_VERIFY(!edit->isVisible());
        QVERIFY(w.findChild<QAction*>("mnuEdtNotes")->isEnabled());
        // The Play heading: the table shows durations; File: items entered.
        w.piece().titleOpen = true;
        auto* play = w.findChild<QMenu*>("mnuPlay");
        play->popup(w.mapToGlobal(QPoint(80, 0)));
        QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QStringLiteral("Durations"));
        play->hide();
        auto* file = w.findChild<QMenu*>("mnuFile");
        file->popup(w.mapToGlobal(QPoint(0, 0)));
        QCOMPARE(w.findChild<QLabel*>("Label3")->text(), QStringLiteral("Items Entered"));
        file->hide();
    }
};

QTEST_MAIN(EntryScreenTest)
#include "EntryScreenTest.moc"
