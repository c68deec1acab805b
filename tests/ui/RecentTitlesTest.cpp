// The recent-titles list at the end of the File menu: its order, the profile
// keys it is read from at start and written to at exit.
#include <QAbstractButton>
#include <QAction>
#include <QInputDialog>
#include <QMessageBox>
#include <QtTest>

#include "entry/ui/RecentTitles.h"
#include "entry/ui/frmKLX.h"
#include "ui/UiTestSupport.h"

using keyloom::ui::frmKLX;

// Exercises the recent-titles list as a plain vector rule, as menu entries and as profile keys.
// Each window test first calls UsePrivateProfile, which sets the environment variable naming the
// profile, and after that builds the Profile, the window and calls Load. NewTitle fills the list
// through the window's own command, and MenuEntries reads back what the menu shows. Leaving the
// program is then tested for what it asks, what it writes and whether the window goes away.
class RecentTitlesTest : public QObject {
    Q_OBJECT

    keyloom::ShellState shell_ = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());

    // The answer is queued before FileNew because FileNew does not return until its input dialog
    // is closed; the timer fires inside the dialog's own event loop. A failed QVERIFY returns from
    // this helper alone, so the calling test runs on with the failure recorded.
    void NewTitle(frmKLX& w, const QString& name) {
        keyloom::uitest::AnswerNextModal<QInputDialog>([name](QInputDialog* d) {
            d->setTextValue(name);
            d->accept();
        });
        w.FileNew();
        QVERIFY(w.piece().titleOpen);
        // Leaves the new title again, so that a loop can call this helper for one name after
        // another.
        w.model().ExitToMenu();
    }

    // Collects the captions from 1 upward, skipping entries that are hidden, so the length of the
    // result is the number of titles on show. Entry 0 is left out: it carries no title and is
    // checked for visibility on its own.
    QStringList MenuEntries(frmKLX& w) {
        QStringList out;
        for (int i = 1; i <= 4; ++i) {
            auto* a = w.findChild<QAction*>(QStringLiteral("mnuFileArray%1").arg(i));
            if (a && a->isVisible()) out << a->text();
        }
        return out;
    }

private slots:
    // The newest title stands first and the list holds at most four. With D, C, B, A in place, E
    // pushes out A at the end, while B, already third, moves to the front and nothing is lost.
    void listRules_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first") << QStringList{} << "A" << QStringList{"A"};
        QTest::newRow("new goes on top") << QStringList{"A", "B"} << "C" << QStringList{"C", "A", "B"};
        QTest::newRow("fifth drops the oldest") << QStringList{"D", "C", "B", "A"} << "E"
                                                << QStringList{"E", "D", "C", "B"};
        QTest::newRow("known moves up") << QStringList{"D", "C", "B", "A"} << "B" << QStringList{"B", "D", "C", "A"};
        QTest::newRow("top stays") << QStringList{"D", "C"} << "D" << QStringList{"D", "C"};
    }
    void listRules() {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        std::vector<std::string> list;
        for (const QString& s : before) list.push_back(s.toStdString());
        keyloom::ui::PutOnRecentList(list, path.toStdString());
        QStringList got;
        for (const auto& s : list) got << QString::fromStdString(s);
        QCOMPARE(got, after);
    }

    void fifthTitleDropsTheOldestAndExitWritesTheList() {
        keyloom::test::TempDir dir;
        keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        // The private profile has no File keys yet, so the list starts empty and entry 0 is hidden
        // with it.
        QVERIFY(!w.findChild<QAction*>("mnuFileArray0")->isVisible());
        for (const char* name : {"ONE", "TWO", "THREE", "FOUR", "FIVE"}) NewTitle(w, QString::fromLatin1(name));
        // A title's name occurs twice in its path, as directory and as file: FIVE gives
        // data/FIVE.PLY/FIVE.PLY.
        auto settings = [&](const char* name) {
            return dir / ("data/" + std::string(name) + ".PLY/" + name + ".PLY");
        };
        const std::vector<std::string> expected = {settings("FIVE"), settings("FOUR"), settings("THREE"),
                                                   settings("TWO")};
        QCOMPARE(w.recentTitles(), expected);
        QVERIFY(w.findChild<QAction*>("mnuFileArray0")->isVisible());
        QStringList captions;
        for (const auto& p : expected) captions << QString::fromStdString(p);
        QCOMPARE(MenuEntries(w), captions);

        // File, Exit writes the list in order (nothing unsaved: no question).
        QVERIFY(w.FileExit());
        // Keys count from 1 and the vector from 0, so File1 must hold expected[0], the path of
        // FIVE, and File4 that of TWO.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(profile.Get("KLX", "File" + std::to_string(n)), expected[static_cast<size_t>(n - 1)]);
    }

    void startUpReadsUntilTheFirstGap() {
        keyloom::test::TempDir dir;
        // The extra text lands in the KLX section, since it follows that section's lines without a
        // header of its own. File2 is absent, so reading stops after File1 and File3 is ignored.
        keyloom::uitest::UsePrivateProfile(dir, "File1=/x/A.PLY/A.PLY\nFile3=/x/C.PLY/C.PLY\n");
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        QCOMPARE(w.recentTitles(), std::vector<std::string>{"/x/A.PLY/A.PLY"});
        QCOMPARE(MenuEntries(w), QStringList{"/x/A.PLY/A.PLY"});
    }

    void exitAsksToSaveAndCancelKeepsTheProgram() {
        keyloom::test::TempDir dir;
        keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        w.show();
        NewTitle(w, QStringLiteral("ETUDE"));
        // Set by hand, because the question on exit depends on this flag.
        w.piece().unsavedChanges = true;
        QString text, title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The box exists only while FileExit runs, so its texts and buttons are copied out here
        // and compared after the call has returned.
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!w.FileExit());
        QCOMPARE(text, QStringLiteral("Do you wish to save the changes ?"));
        QCOMPARE(title, QStringLiteral("Save File"));
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(w.isVisible());
        // A cancelled exit must not write the list, although the new title is already on it.
        QCOMPARE(profile.Get("KLX", "File1"), std::string());

        // Yes saves the title, then the program ends.
        keyloom::uitest::AnswerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(w.FileExit());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.piece().unsavedChanges);
        QVERIFY(QFile::exists(QString::fromStdString(dir / "data/ETUDE.PLY/ETUDE.PLY")));
        QCOMPARE(profile.Get("KLX", "File1"), dir / "data/ETUDE.PLY/ETUDE.PLY");
    }

    // Closing the window offers no Cancel, unlike File, Exit. No lets the window close and
    // discards the title, so its settings file is never found on disk.
    void closingTheWindowAsksYesNo() {
        keyloom::test::TempDir dir;
        keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(keyloom::Profile::DefaultPath());
        frmKLX w(shell_, profile);
        w.Load(QSize(640, 480));
        w.show();
        NewTitle(w, QStringLiteral("NOCTURNE"));
        w.piece().unsavedChanges = true;
        QMessageBox::StandardButtons buttons;
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            buttons = box->standardButtons();
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(w.close());
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(!QFile::exists(QString::fromStdString(dir / "data/NOCTURNE.PLY/NOCTURNE.PLY")));
    }
};

// Supplies the main function with a QApplication, which widgets need. The moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(RecentTitlesTest)
#include "RecentTitlesTest.moc"
