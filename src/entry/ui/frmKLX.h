#pragma once
// The entry screen: the main window of klx. It mirrors the entry-screen
// model (entry/EntryModel.h) onto its widgets and forwards focus, key and
// typing events to it; the File menu commands call the title operations of
// the core. The window itself holds no entry rules.
//
// Every widget and action carries the system's name as its objectName
// (txtTempo, lblTrkNum0 ... lblTrkNum15, mnuFilNew, mnuFileArray1, ...).
#include <QMainWindow>
#include <QSize>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entry/EntryModel.h"
#include "model/Piece.h"
#include "model/TrackFile.h"
#include "notation/TimingState.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "shell/ui/QtUi.h"
#include "shell/ui/ScreenScaling.h"

class QAction;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace keyloom {
class MidiOutput;
class Player;
class TickEngine;
}  // namespace keyloom

namespace keyloom::ui {

class HelpWindow;

inline constexpr const char* kSaveChangesText = "Do you wish to save the changes ?";
inline constexpr const char* kSaveFileTitle = "Save File";

class frmKLX : public QMainWindow {
    Q_OBJECT
public:
    // `shell` and `profile` outlive the window. The window owns the open
    // title (piece, track files, timing state), its UI port and the model.
    frmKLX(ShellState& shell, Profile& profile, QWidget* parent = nullptr);
    ~frmKLX() override;

    // The loading of the entry screen: screen scaling for `screen` (the
    // Resolution command shown when it is not 640 pixels wide), the recent
    // titles from the profile, the data directory and the caption, the
    // stored defaults, every track active, the fields empty.
    void Load(QSize screen = ScreenSize());

    // The recent-titles list, latest first.
    const std::vector<std::string>& recentTitles() const { return recent_; }
    void PutOnRecentList(const std::string& settingsPath);
    // Writes the list to the profile (section "KLX", "File1" ...).
    void WriteRecentList();

    // How Load placed the window.
    Placement placement() const { return placement_; }

    EntryModel& model() { return *model_; }
    Piece& piece() { return piece_; }
    QtUi& ui() { return ui_; }
    HelpWindow* helpWindow() const { return help_; }

    // The File and Edit commands (also reached from the menus).
    void FileNew();
    void FileOpen();
    void FileOpenRecent(int index);  // 0-based index into recentTitles()
    void FileRecalc();
    void FileDelete();
    void FileSave();
    // File, Exit: the save prompt (Yes/No/Cancel), then the recent list is
    // written, the help window closed and the window closed. Returns false
    // when the user chose Cancel (or the save failed) and the program goes on.
    bool FileExit();
    void EditNotes();

    // File, "&Make .MID file...": the export with its options dialog.
    void FileMakeMid();

    // Play, "Play the &Music...": the preparation, the Play dialog, the
    // output, then the performance on the player's thread. Returns once the
    // performance is over; meanwhile the window is painted and the elapsed
    // time counts up, but only the space bar (which ends the performance)
    // and closing the window are taken.
    void PlayMusic();
    // True while a performance plays.
    bool playing() const { return playing_; }
    // Play, "&Suppress..." and "&Reinstate...": the track selection dialog
    // captioned "Suppress" or "Reinstate", then the tracks chosen stop or
    // start sounding.
    void PlaySuppress();
    void PlayReinstate();

    // Miscellaneous, "Select &Output...": the output window, modally.
    void MiscSelectOutput();
    // Miscellaneous, "&Play .Mid File": the player on the title's .MID file,
    // waited for while the window stays usable.
    void MiscPlayMid();

    // Help: the topic with this context number (0: the contents page).
    void ShowHelp(int context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    QAction* AddItem(QMenu* menu, const char* caption, const char* name, int helpContext, bool available);
    QMenu* AddMenu(const char* caption, const char* name, int helpContext, MenuHeading heading);
    void HeadingOpened(QMenu* menu, MenuHeading heading);
    void RebuildRecentMenu();

    // Copies the model's state onto the widgets; `applyFocus` moves the Qt
    // focus to the model's field (not while Qt is moving the focus itself).
    void Mirror(bool applyFocus = true);
    void ApplyFocus();
    void SetActionsAvailable(QMenu* menu, bool available);

    EntryField FieldOf(QObject* widget) const;
    QWidget* WidgetOf(EntryField field) const;
    bool HandleFieldKey(EntryField field, QKeyEvent* event);
    std::optional<EntryKey> EntryKeyOf(const QKeyEvent* event) const;
    TitleContext MakeTitleContext();

    void SelectPlayTracks(bool suppress);
    // Disables (or gives back) the menus, fields and buttons and takes the
    // keys of the whole application while playing.
    void SetPlayingState(bool playing);
    // Ends a running performance at once (the window is closing) and waits
    // until the player has closed the output.
    void AbortPlaying();

    ShellState& shell_;
    Profile& profile_;
    Piece piece_;
    OpenTrackFiles files_;
    TimingState timing_;
    QtUi ui_;
    std::unique_ptr<EntryModel> model_;

    // Controls.
    std::array<QLineEdit*, kEntryFieldCount> fields_{};
    std::array<QLabel*, 4> dependentLabels_{};  // lblOctave, lblNoteValue, lblAdjustment, lblDynamics
    std::array<QLabel*, 16> trkNum_{};
    std::array<QLabel*, 16> trkDat_{};
    QLabel* lblTitle_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* lblTimeElapsed_ = nullptr;
    QLabel* pnlComment1_ = nullptr;
    QLabel* pnlComment2_ = nullptr;
    QPushButton* btnAccept_ = nullptr;
    QPushButton* btnExit_ = nullptr;
    QWidget* central_ = nullptr;

    // Menus.
    QMenu* mnuFile_ = nullptr;
    QMenu* mnuEdit_ = nullptr;
    QMenu* mnuPlay_ = nullptr;
    QMenu* mnuMisc_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    std::array<QAction*, 5> fileArray_{};  // [0] the separator, [1..4] the titles
    QAction* mnuMiscResolution_ = nullptr;

    HelpWindow* help_ = nullptr;

    std::vector<std::string> recent_;
    Placement placement_ = Placement::Designed;
    int mirroredFocusSerial_ = -1;
    bool mirroring_ = false;     // texts being set by Mirror: not the user's typing
    bool movingFocus_ = false;   // focus being moved by the window: not forwarded
    bool closing_ = false;       // the window may close without asking again

    // Playing. The player is declared last so that it is destroyed (and
    // its thread ended) before the engine and output it uses.
    std::unique_ptr<MidiOutput> output_;
    std::unique_ptr<TickEngine> engine_;
    std::atomic<bool> stopRequest_{false};  // set on the UI thread, read by the player's thread
    QObject* playKeys_ = nullptr;           // the application's key filter while playing
    QEventLoop* playLoop_ = nullptr;        // the wait of PlayMusic, while it runs
    bool playing_ = false;
    int playSerial_ = 0;                    // which performance a posted elapsed time belongs to
    std::unique_ptr<Player> player_;
};

}  // namespace keyloom::ui
