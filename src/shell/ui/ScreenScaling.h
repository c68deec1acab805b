#pragma once
// Window placement and screen scaling. Windows are designed for a 640 x 480
// screen with positions in twips, 15 twips per pixel at that size. On any
// other screen width they are scaled by one ratio: every control's left,
// top, width, height and font size, and the window's own size and font.
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

#include "shell/Profile.h"

class QFont;
class QWidget;

namespace keyloom::ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 480;
// Font sizes are given in points at the design screen's 96 dots per inch;
// they are set as pixel sizes so that text keeps its size against the
// twips-based layout whatever the display reports.
inline constexpr double kDesignDotsPerInch = 96.0;

// Twips to design pixels, rounded to the nearest pixel.
constexpr int Tw(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }
// A rectangle given in twips, in design pixels.
QRect TwRect(int left, int top, int width, int height);
// A font of `points` at the design resolution (pixel size points * 96 / 72).
void SetDesignPointSize(QFont& font, double points);

// The scaling ratio for a screen of width x height pixels, as a
// single-precision number: the smaller of width / 640 and height / 480, so
// that a scaled window always fits the screen (a wide screen scaled by its
// width alone would push the window off the bottom). nullopt at exactly 640
// pixels wide: the designed size and position are kept.
std::optional<float> ScalingRatio(int width, int height);
std::optional<float> ScalingRatio(QSize screen);

// The size of the screen the program runs on (the primary screen), in pixels.
QSize ScreenSize();

// Places the window so that it is centred on the screen (its frame included
// once it has one).
void CenterForm(QWidget* window, QSize screen = ScreenSize());

// Scales the window and every control on it by `ratio`. Position 0, 0 then
// centres the window with CenterForm; otherwise it is moved to left, top.
// Controls placed by a layout, and the internal parts of compound controls,
// are left to their owners; a control without a font of its own follows its
// parent's scaled font.
void ResizeForm(QWidget* window, int left, int top, float ratio, QSize screen = ScreenSize());

// The screen-scaling choice stored in section programName, key "Resolution":
// an empty entry means scale and is written back at once as "-1"; otherwise
// the choice is the numeric value of the text (non-zero = scale).
bool ReadScaleChoice(Profile& profile, const std::string& programName);
// The same without writing (windows other than the main window).
bool PeekScaleChoice(const Profile& profile, const std::string& programName);

// How a window was placed.
enum class Placement { Designed, Centred, Scaled };

// Loading of a program's main window: at exactly 640 pixels wide the window
// keeps its designed size and position and the profile is not read;
// otherwise the stored choice (ReadScaleChoice) scales it with
// ResizeForm(0, 0) or centres it.
Placement PlaceMainWindow(QWidget* window, Profile& profile, const std::string& programName,
                          QSize screen = ScreenSize());

// Every other window when it opens: centred, then scaled (position 0, 0)
// when the screen is not 640 pixels wide and the stored choice is scale.
Placement PlaceWindow(QWidget* window, const Profile& profile, const std::string& programName,
                      QSize screen = ScreenSize());

}  // namespace keyloom::ui
