// The Qt UI port: message boxes with their titles, icons and buttons, input
// boxes, the file-open choice and the hourglass.
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "shell/ui/QtUi.h"
#include "ui/UiTestSupport.h"

using keyloom::MsgButtons;
using keyloom::MsgIcon;
using keyloom::MsgResult;
using keyloom::ui::QtUi;

// Checks what QtUi's dialogs show for given arguments and what they return for each answer, along
// with its text conversions, busy cursor and line callbacks. The dialogs hold up their caller, so
// a test hands its answer to AnswerNextModal first and makes the call second. The answer runs
// during that call, copies what it sees into captured locals and closes the dialog; the
// comparisons come after the call returns. The enums are declared as metatypes because the message
// box table carries them in its columns.
Q_DECLARE_METATYPE(MsgIcon)
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgResult)

class QtUiTest : public QObject {
    Q_OBJECT

private slots:
    void filters() {
        // The pattern gains a lower-case twin, since file names may be case sensitive, and "*.*"
        // becomes "*", which also matches names without a dot. The patterns in the labels are not
        // repeated: "Midi Files (*.PLY)" ends up with one bracketed list.
        QCOMPARE(keyloom::ui::QtNameFilters("Midi Files (*.PLY)|*.PLY|All Files (*.*)|*.*"),
                 (QStringList{"Midi Files (*.PLY *.ply)", "All Files (*)"}));
        // Semicolons become blanks, the separator Qt expects. As both cases are listed already, no
        // third pattern is added.
        QCOMPARE(keyloom::ui::QtNameFilters("MIDI (*.mid)|*.mid;*.MID"), (QStringList{"MIDI (*.mid *.MID)"}));
        QCOMPARE(keyloom::ui::QtNameFilters(""), (QStringList{"All Files (*)"}));
    }

    void latin1AtTheBoundary() {
        // In Latin-1 the é is the single byte E9, while UTF-8 needs C3 A9. Reading these bytes as
        // UTF-8 would lose the letter.
        const std::string bytes = "caf\xe9";
        QCOMPARE(keyloom::ui::FromLatin1(bytes), QString::fromUtf8("caf\xc3\xa9"));
        QCOMPARE(keyloom::ui::ToLatin1(QString::fromUtf8("caf\xc3\xa9")), bytes);
        QCOMPARE(keyloom::ui::MessageText("a\r\nb"), QStringLiteral("a\nb"));
    }

    // Each row makes one run of messageBoxes, which fetches the columns by these exact names and
    // types. Qt's own icon and button values travel as int; "click" is the button the test presses
    // and "result" what the caller must get back.
    void messageBoxes_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<int>("qtButtons");
        QTest::addColumn<int>("click");
        QTest::addColumn<MsgResult>("result");
        QTest::newRow("program title") << "" << "Keyloom" << MsgIcon::Exclamation << int(QMessageBox::Warning)
                                       << MsgButtons::Ok << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                                       << MsgResult::Ok;
        // Only an empty title is replaced by the program's name. Three blanks are a title of their
        // own and must be shown untrimmed.
        QTest::newRow("three blanks") << "   " << "   " << MsgIcon::Exclamation << int(QMessageBox::Warning)
                                      << MsgButtons::Ok << int(QMessageBox::Ok) << int(QMessageBox::Ok)
                                      << MsgResult::Ok;
        QTest::newRow("yes no") << "Set Track to Rests" << "Set Track to Rests" << MsgIcon::Question
                                << int(QMessageBox::Question) << MsgButtons::YesNo
                                << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No) << MsgResult::No;
        // Cancel must come back as a result distinct from No, so this row presses the third
        // button.
        QTest::newRow("yes no cancel") << "Save File" << "Save File" << MsgIcon::Stop << int(QMessageBox::Critical)
                                       << MsgButtons::YesNoCancel
                                       << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                       << int(QMessageBox::Cancel) << MsgResult::Cancel;
        QTest::newRow("no icon") << "MKDIR" << "MKDIR" << MsgIcon::None << int(QMessageBox::NoIcon) << MsgButtons::Ok
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok) << MsgResult::Ok;
        QTest::newRow("information yes") << "Delete File" << "Delete File" << MsgIcon::Information
                                         << int(QMessageBox::Information) << MsgButtons::YesNo
                                         << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
                                         << MsgResult::Yes;
    }
    void messageBoxes() {
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        QFETCH(MsgIcon, icon);
        QFETCH(int, qtIcon);
        QFETCH(MsgButtons, buttons);
        QFETCH(int, qtButtons);
        QFETCH(int, click);
        QFETCH(MsgResult, result);
        QtUi ui;
        QString seenTitle, seenText;
        // -1 is no icon or button value in the table, so a box that never appeared cannot pass the
        // comparisons, not even in the row with NoIcon, which is 0.
        int seenIcon = -1, seenButtons = -1;
        keyloom::uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            seenButtons = int(box->standardButtons());
            // Pressing the real button, rather than accepting the box, takes the answer through
            // the translation from Qt's button to MsgResult.
            box->button(QMessageBox::StandardButton(click))->click();
        });
        const MsgResult r = ui.MessageBox("line 1\r\nline 2", title.toStdString(), icon, buttons);
        QCOMPARE(seenTitle, shownTitle);
        QCOMPARE(seenText, QStringLiteral("line 1\nline 2"));
        QCOMPARE(seenIcon, qtIcon);
        QCOMPARE(seenButtons, qtButtons);
        QCOMPARE(r, result);
    }

    void inputBox() {
        QtUi ui;
        QString label, title;
        keyloom::uitest::AnswerNextModal<QInputDialog>([&](QInputDialog* d) {
            label = d->labelText();
            title = d->windowTitle();
            d->setTextValue(QStringLiteral("sonata"));
            d->accept();
        });
        QCOMPARE(ui.InputBox("Enter name of new file (no Extension)", "Directory is /tmp", ""),
                 std::optional<std::string>("sonata"));
        QCOMPARE(label, QStringLiteral("Enter name of new file (no Extension)"));
        QCOMPARE(title, QStringLiteral("Directory is /tmp"));
        // Cancelling gives an empty optional, which is unequal to one holding an empty string. The
        // default "x" must not come back either.
        keyloom::uitest::AnswerNextModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
        QCOMPARE(ui.InputBox("prompt", "", "x"), std::optional<std::string>());
    }

    void fileOpenChoice() {
        keyloom::test::TempDir dir;
        keyloom::test::WriteFile(dir / "SONATA.PLY/SONATA.PLY", "");
        QtUi ui;
        QStringList filters;
        keyloom::uitest::AnswerNextModal<QFileDialog>([&](QFileDialog* d) {
            filters = d->nameFilters();
            // The directory and the file share the name SONATA.PLY, so the full path is compared
            // below to show that the file was chosen and not its directory.
            d->selectFile(QString::fromStdString(dir / "SONATA.PLY/SONATA.PLY"));
            // QFileDialog makes accept() protected, but it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        const auto chosen = ui.ChooseFileToOpen("Midi Files (*.PLY)|*.PLY|All Files (*.*)|*.*", dir.path());
        QCOMPARE(chosen, std::optional<std::string>(dir / "SONATA.PLY/SONATA.PLY"));
        QCOMPARE(filters, (QStringList{"Midi Files (*.PLY *.ply)", "All Files (*)"}));
        keyloom::uitest::AnswerNextModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
        QCOMPARE(ui.ChooseFileToOpen("Midi Files (*.PLY)|*.PLY", dir.path()), std::optional<std::string>());
    }

    void hourglassAndLines() {
        QtUi ui;
        ui.SetBusy(true);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Qt keeps override cursors on a stack. The second SetBusy(true) must not push another, or
        // the single SetBusy(false) after it would leave the hourglass showing.
        ui.SetBusy(true);
        ui.SetBusy(false);
        QVERIFY(!QApplication::overrideCursor());
        // One more false with nothing set must be harmless, so callers need not pair their calls
        // exactly.
        ui.SetBusy(false);
        QVERIFY(!QApplication::overrideCursor());

        QString hint, key, count;
        int track = 0;
        // The lines have no widget here; lambdas take the window's place. They run within the
        // calls below, so the values can be compared straight away without an event loop.
        ui.onHintLine = [&](const QString& t) { hint = t; };
        ui.onKeyLine = [&](const QString& t) { key = t; };
        ui.onTrackCount = [&](int tr, const QString& t) {
            track = tr;
            count = t;
        };
        ui.SetHintLine("Recalculating...");
        ui.SetKeyLine("Select a menu item");
        ui.ShowTrackCount(3, "12");
        QCOMPARE(hint, QStringLiteral("Recalculating..."));
        QCOMPARE(key, QStringLiteral("Select a menu item"));
        QCOMPARE(track, 3);
        QCOMPARE(count, QStringLiteral("12"));
    }
};

QTEST_MAIN(QtUiTest)
#include "QtUiTest.moc"
