/*
 * Fits windows drawn for a 640 x 480 screen onto the screen at hand. PlaceMainWindow and
 * PlaceWindow get a ratio from ScalingRatio, consult the choice stored in the profile, and either
 * centre the window or hand it to ResizeForm, which scales the window's font and size, positions
 * it and then walks its child controls. Scaling multiplies the sizes a window has at that moment,
 * so placing the same window twice would scale it twice.
 */
#include "shell/ui/ScreenScaling.h"

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "shell/Text.h"

namespace keyloom::ui {

// Each value is rounded by itself, so the right edge can differ by a pixel from the rounded sum:
// left 8 and width 8 give 1 + 1 = 2, while Tw(16) is 1.
QRect TwRect(int left, int top, int width, int height) {
    return QRect(Tw(left), Tw(top), Tw(width), Tw(height));
}

void SetDesignPointSize(QFont& font, double points) {
    // 8 points become 8 * 96 / 72 = 10.67, so 11 pixels. The floor of 1 is needed because Qt
    // rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kDesignDotsPerInch / 72.0))));
}

std::optional<float> ScalingRatio(int width, int height) {
    if (width == kDesignWidth || width <= 0 || height <= 0) return std::nullopt;
    // 1920 x 1080 gives 3.0 by width and 2.25 by height, so the ratio is 2.25 and a 640 x 480
    // window becomes 1440 x 1080.
    const float byWidth = static_cast<float>(width) / static_cast<float>(kDesignWidth);
    const float byHeight = static_cast<float>(height) / static_cast<float>(kDesignHeight);
    return std::min(byWidth, byHeight);
}

std::optional<float> ScalingRatio(QSize screen) { return ScalingRatio(screen.width(), screen.height()); }

QSize ScreenSize() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return QSize(kDesignWidth, kDesignHeight);
}

namespace {

QPoint ScreenOrigin() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().topLeft();
    return QPoint(0, 0);
}

int Scaled(int value, float ratio) { return static_cast<int>(std::lround(static_cast<double>(value) * ratio)); }

void ScaleFont(QWidget* w, float ratio) {
    QFont f = w->font();
    // A QFont holds its size either in pixels or in points and reports -1 for the other, so the
    // unit in use is the one scaled.
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, Scaled(f.pixelSize(), ratio)));
    else if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * static_cast<double>(ratio));
    w->setFont(f);
}

// True when a layout of the parent places the widget: its geometry is the
// layout's business.
bool PlacedByLayout(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (!parent || !parent->layout()) return false;
    return parent->layout()->indexOf(w) >= 0;
}

// Containers whose children are controls of the window; other widgets' children
// are their internal parts (viewports, scroll bars, spin box editors).
bool IsContainer(QWidget* w) {
    if (qobject_cast<QGroupBox*>(w)) return true;
    // The class name is compared exactly because a cast to QFrame would also accept QLabel and
    // other controls derived from it.
    const char* cls = w->metaObject()->className();
    return qstrcmp(cls, "QWidget") == 0 || qstrcmp(cls, "QFrame") == 0;
}

void ScaleControls(QWidget* container, float ratio) {
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || qobject_cast<QMenuBar*>(w)) continue;
        if (w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (!PlacedByLayout(w)) {
            const QRect g = w->geometry();
            w->setGeometry(Scaled(g.x(), ratio), Scaled(g.y(), ratio), Scaled(g.width(), ratio),
                           Scaled(g.height(), ratio));
        }
        // A font of its own is scaled; an inherited one already follows the window's.
        if (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved)) ScaleFont(w, ratio);
        if (IsContainer(w)) ScaleControls(w, ratio);
    }
}

}  // namespace

void CenterForm(QWidget* window, QSize screen) {
    const QSize size = window->isVisible() ? window->frameGeometry().size() : window->size();
    const QPoint origin = ScreenOrigin();
    // A window larger than the screen keeps its top edge (and title bar) on it.
    const int left = screen.width() / 2 - size.width() / 2;
    const int top = std::max(0, screen.height() / 2 - size.height() / 2);
    // On a desktop of several screens the primary one need not start at 0, 0.
    window->move(origin.x() + left, origin.y() + top);
}

void ResizeForm(QWidget* window, int left, int top, float ratio, QSize screen) {
    ScaleFont(window, ratio);
    const QSize size(Scaled(window->width(), ratio), Scaled(window->height(), ratio));
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);  // a window of fixed size keeps it fixed, at the new size
    else
        window->resize(size);
    // The new size must be set before this point, since CenterForm reads it. Position 0, 0 is a
    // marker, so a window cannot be sent to exactly that point.
    if (left == 0 && top == 0)
        CenterForm(window, screen);
    else
        window->move(left, top);
    ScaleControls(window, ratio);
}

bool ReadScaleChoice(Profile& profile, const std::string& programName) {
    const std::string value = profile.Get(programName, "Resolution");
    if (value.empty()) {
        (void)profile.Write(programName, "Resolution", "-1");
        // The result of the write does not matter here: an empty entry means scale even if "-1"
        // could not be stored.
        return true;
    }
    return NumericValue(value) != 0;
}

bool PeekScaleChoice(const Profile& profile, const std::string& programName) {
    const std::string value = profile.Get(programName, "Resolution");
    return value.empty() || NumericValue(value) != 0;
}

Placement PlaceMainWindow(QWidget* window, Profile& profile, const std::string& programName, QSize screen) {
    const auto ratio = ScalingRatio(screen);
    if (!ratio) return Placement::Designed;
    if (ReadScaleChoice(profile, programName)) {
        ResizeForm(window, 0, 0, *ratio, screen);
        return Placement::Scaled;
    }
    CenterForm(window, screen);
    return Placement::Centred;
}

Placement PlaceWindow(QWidget* window, const Profile& profile, const std::string& programName, QSize screen) {
    // Centring comes first so that a window left unscaled, also on a screen 640 pixels wide, still
    // ends up centred.
    CenterForm(window, screen);
    const auto ratio = ScalingRatio(screen);
    if (ratio && PeekScaleChoice(profile, programName)) {
        ResizeForm(window, 0, 0, *ratio, screen);
        return Placement::Scaled;
    }
    return Placement::Centred;
}

}  // namespace keyloom::ui
