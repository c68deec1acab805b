// Screen scaling: the ratio rule, the stored choice, and the entry screen
// scaled control by control.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "entry/ui/frmKLX.h"
#include "entry/ui/frmTrackSel.h"
#include "shell/ui/ScreenScaling.h"
#include "ui/UiTestSupport.h"

using keyloom::ui::frmKLX;
using keyloom::ui::Placement;

// Tests scaling from the bare ratio function up to the main window's Load and PlaceWindow on a
// dialog. Screen sizes are passed in as arguments, so the results do not depend on the real
// display. Tests of a window note sizes and positions before placing it and compare them
// afterwards with the same numbers, multiplied by the ratio where scaling is expected. The
// Resolution key in section klx holds the stored choice, and a private profile starts without it.
class ScreenScalingTest : public QObject {
    Q_OBJECT

    keyloom::ShellState shell_ = keyloom::StartUpValues("klx", keyloom::ExecutableDirectory());

private slots:
    void ratioTable_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("ratio");  // 0: no scaling
        QTest::newRow("640x480 designed") << 640 << 480 << 0.0;
        // A width of 640 switches scaling off by itself; the height of 1024 plays no part.
        QTest::newRow("640 wide, any height") << 640 << 1024 << 0.0;
        QTest::newRow("800x600") << 800 << 600 << 1.25;
        QTest::newRow("1024x768") << 1024 << 768 << 1.6;
        // A wide screen takes the smaller ratio, its height.
        QTest::newRow("1920x1080") << 1920 << 1080 << 2.25;
        // Here the width decides: 1280 / 640 is 2.0, while 1024 / 480 is about 2.13.
        QTest::newRow("1280x1024") << 1280 << 1024 << 2.0;
        // Ratios below 1 shrink the window: 600 / 640 is 0.9375, smaller than 480 / 480.
        QTest::newRow("600x480") << 600 << 480 << 0.9375;
        QTest::newRow("600x450") << 600 << 450 << 0.9375;
    }
    void ratioTable() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, ratio);
        const auto r = keyloom::ui::ScalingRatio(width, height);
        if (ratio == 0.0) {
            QVERIFY(!r.has_value());
        } else {
            QVERIFY(r.has_value());
            // The ratio is a float and QCOMPARE needs both sides of one type, so the table's
            // double is narrowed first. That also gives 1.6, which has no exact binary form, the
            // same rounding on both sides.
            QCOMPARE(*r, static_cast<float>(ratio));
        }
    }

    void designedScreenKeepsTheWindowAndLeavesTheProfileAlone() {
        keyloom::test::TempDir dir;
        const std::string path = keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(path);
        frmKLX w(shell_, profile);
        const QRect before = w.findChild<QLineEdit*>("txtTempo")->geometry();
        w.Load(QSize(640, 480));
        QCOMPARE(w.placement(), Placement::Designed);
        QCOMPARE(w.findChild<QLineEdit*>("txtTempo")->geometry(), before);
        // Get returns an empty string for a missing key, so this shows that no choice was stored
        // on the designed screen.
        QCOMPARE(profile.Get("klx", "Resolution"), std::string());
        QVERIFY(!w.findChild<QAction*>("mnuMiscResolution")->isVisible());
    }

    void emptyChoiceIsWrittenAndEveryControlScaled_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("ratio");
        QTest::newRow("800x600") << 800 << 600 << 1.25;
        QTest::newRow("1920x1080") << 1920 << 1080 << 2.25;
        QTest::newRow("600x480") << 600 << 480 << 0.9375;
    }
    void emptyChoiceIsWrittenAndEveryControlScaled() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, ratio);
        keyloom::test::TempDir dir;
        const std::string path = keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(path);
        frmKLX w(shell_, profile);
        // Rounds to the nearest whole pixel, halves away from zero: 10 at ratio 1.25 is 12.5 and
        // becomes 13.
        auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
        const QSize windowBefore = w.size();
        // A sample across the kinds of control: text fields, labels, a button and a panel.
        const QStringList names = {"txtTempo", "txtDur", "lblTrkNum15", "lblTrkDat3", "btnAccept", "pnlComment2",
                                   "lblEscReminder", "Label3"};
        QList<QRect> before;
        QList<int> fontsBefore;
        for (const QString& n : names) {
            auto* c = w.findChild<QWidget*>(n);
            QVERIFY2(c, qPrintable(n));
            before << c->geometry();
            // QFont::pixelSize returns -1 for a font set in points, so the comparison relies on
            // these controls having pixel-sized fonts.
            fontsBefore << c->font().pixelSize();
        }
        w.Load(QSize(width, height));
        QCOMPARE(w.placement(), Placement::Scaled);
        // Load found no stored choice, scaled the window and wrote -1 for it. The
        // storedNoScaleCentresOnly test covers the other value, 0.
        QCOMPARE(profile.Get("klx", "Resolution"), std::string("-1"));
        QVERIFY(w.findChild<QAction*>("mnuMiscResolution")->isVisible());
        QCOMPARE(w.size(), QSize(scaled(windowBefore.width()), scaled(windowBefore.height())));
        for (int i = 0; i < names.size(); ++i) {
            auto* c = w.findChild<QWidget*>(names[i]);
            const QRect b = before[i];
            // Position and size are rounded separately. Scaling the right and bottom edges instead
            // could differ by a pixel.
            QCOMPARE(c->geometry(), QRect(scaled(b.x()), scaled(b.y()), scaled(b.width()), scaled(b.height())));
            // A font is never scaled below one pixel, since Qt does not accept a pixel size of 0.
            QCOMPARE(c->font().pixelSize(), std::max(1, scaled(fontsBefore[i])));
        }
        // The scaled window fits the screen.
        QVERIFY(w.width() <= width);
        QVERIFY(w.height() <= height);
    }

    void storedNoScaleCentresOnly() {
        keyloom::test::TempDir dir;
        const std::string path = keyloom::uitest::UsePrivateProfile(dir, "[klx]\nResolution=0\n");
        keyloom::Profile profile(path);
        frmKLX w(shell_, profile);
        const QRect before = w.findChild<QLineEdit*>("txtTempo")->geometry();
        const QSize size = w.size();
        // This screen would give the ratio 1.25, so unchanged controls show that the stored 0 was
        // obeyed.
        w.Load(QSize(800, 600));
        QCOMPARE(w.placement(), Placement::Centred);
        QCOMPARE(w.findChild<QLineEdit*>("txtTempo")->geometry(), before);
        QCOMPARE(w.size(), size);
        QCOMPARE(profile.Get("klx", "Resolution"), std::string("0"));
    }

    void dialogsAreCentredThenScaled() {
        keyloom::test::TempDir dir;
        const std::string path = keyloom::uitest::UsePrivateProfile(dir);
        keyloom::Profile profile(path);
        keyloom::ui::frmTrackSel d;
        const QSize size = d.size();
        const QRect box = d.chkTrack(16)->geometry();
        QCOMPARE(keyloom::ui::PlaceWindow(&d, profile, "klx", QSize(800, 600)), Placement::Scaled);
        // QSize multiplied by a number rounds each side to the nearest integer.
        QCOMPARE(d.size(), size * 1.25);
        QCOMPARE(d.chkTrack(16)->geometry(),
                 QRect(std::lround(box.x() * 1.25), std::lround(box.y() * 1.25), std::lround(box.width() * 1.25),
                       std::lround(box.height() * 1.25)));
        // Other windows only read the choice.
        QCOMPARE(profile.Get("klx", "Resolution"), std::string());
        // A fresh dialog is needed, because the first one has already been enlarged.
        keyloom::ui::frmTrackSel designed;
        // PlaceWindow reports Centred at 640x480, where the main window's Load reports Designed.
        QCOMPARE(keyloom::ui::PlaceWindow(&designed, profile, "klx", QSize(640, 480)), Placement::Centred);
        QCOMPARE(designed.size(), size);
    }

    void centerFormPlacesTheWindowInTheMiddle() {
        QWidget w;
        w.resize(200, 100);
        keyloom::ui::CenterForm(&w, QSize(800, 600));
        // Half of the space left over on each axis: (800 - 200) / 2 = 300 and (600 - 100) / 2 =
        // 250.
        QCOMPARE(w.pos(), QPoint(300, 250));
    }
};

QTEST_MAIN(ScreenScalingTest)
#include "ScreenScalingTest.moc"
