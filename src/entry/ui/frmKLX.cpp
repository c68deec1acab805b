/*
 * Main window for entering and playing a piece: it hands keys, focus moves and menu choices to an
 * entry model and copies the model's state back onto the widgets with Mirror. Texts come the other
 * way through the ui_ callbacks, which write the hint and key lines, the track table and the
 * caption. The flags mirroring_ and movingFocus_ keep the window's own updates from being taken as
 * user input. The menu commands work on the shared piece_, and Load fills in settings and recent
 * titles after construction. Playing runs on the player's thread while this one waits in a nested
 * event loop.
 */
#include "entry/ui/frmKLX.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <cerrno>

#include "entry/ui/RecentTitles.h"
#include "entry/ui/frmTrackSel.h"
#include "midifile/MidExport.h"
#include "midifile/ui/frmMidFile.h"
#include "model/Title.h"
#include "notation/Recalc.h"
#include "playback/MidiOutput.h"
#include "playback/PlayMusic.h"
#include "playback/Player.h"
#include "playback/Suppress.h"
#include "playback/TickEngine.h"
#include "playback/ui/ProgramWait.h"
#include "playback/ui/frmSelectOutput.h"
#include "playback/ui/frmStartEnd.h"
#include "shell/ui/HelpWindow.h"

namespace keyloom::ui {

namespace {

const QColor kSalmon(255, 192, 192);
const QColor kLightYellow(255, 255, 224);
const QColor kMeasureYellow(255, 255, 0);

// The design fonts, or their nearest equivalents on this system.
QFont SansFont(double points, bool bold = false) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                   QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    // The hint lets Qt choose some other sans-serif face when none of the listed families is
    // installed.
    f.setStyleHint(QFont::SansSerif);
    SetDesignPointSize(f, points);
    f.setBold(bold);
    return f;
}

QFont SerifFont(double points) {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                   QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")});
    f.setStyleHint(QFont::Serif);
    SetDesignPointSize(f, points);
    return f;
}

QFont CourierFont(double points) {
    QFont f;
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"),
                   QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::TypeWriter);
    // Fixed pitch keeps the digits of the sixteen table rows in columns.
    f.setFixedPitch(true);
    SetDesignPointSize(f, points);
    return f;
}

void FillBackground(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // Without this the label would let its parent's background show through and the Window colour
    // would have no effect.
    w->setAutoFillBackground(true);
}

// The parent owns the label, so nothing is deleted by hand. The geometry counts from that parent,
// which matters for the labels placed inside the instruction frame.
QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}

// A caption label of the left column: 1815 twips wide, light yellow, centred.
QLabel* MakeCaption(QWidget* parent, const QString& text, const char* name, int top) {
    QLabel* l = MakeLabel(parent, text, name, TwRect(285, top, 1815, 285));
    FillBackground(l, kLightYellow);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The rows of the left column: caption, field, field width, help topic.
struct FieldRow {
    EntryField field;
    const char* caption;
    const char* captionName;  // the caption label's objectName
    // In twips from the top of the client area, shared by the caption and its field.
    int top;
    int width;
    int helpContext;
};
// The rows must stand in the order of the EntryField values: BuildControls stores the edit of row
// i in fields_[i], while WidgetOf and Mirror find it by the numeric value of the field. The last
// four rows also supply the dependent labels, in the order of kLabels.
constexpr FieldRow kFieldRows[kEntryFieldCount] = {
    {EntryField::Tempo, "Tempo", "lblCapTempo", 1080, 495, 2},
    {EntryField::Track, "Track", "lblCapTrack", 1440, 375, 3},
    {EntryField::Item, "Item #", "lblCapItem", 1920, 735, 4},
    {EntryField::Measure, "Measure", "lblCapMeasure", 2520, 735, 5},
    {EntryField::Note, "Note Name (or Rest)", "lblCapNote", 2880, 855, 6},
    {EntryField::Octave, "Octave", "lblOctave", 3240, 255, 7},
    {EntryField::NoteValue, "Note Value", "lblNoteValue", 3600, 1455, 8},
    {EntryField::Adjustment, "Duration Adjustment", "lblAdjustment", 3960, 615, 9},
    {EntryField::Dynamics, "Dynamics", "lblDynamics", 4320, 495, 10},
};

// Turns a field into its place in fields_; valid only for the fields of the table, not for None or
// Accept.
int Index(EntryField f) { return static_cast<int>(f); }

// Same order as dependentLabels_, which is filled from the rows Octave to Dynamics; Mirror pairs
// the two by index.
constexpr EntryLabel kLabels[4] = {EntryLabel::Octave, EntryLabel::NoteValue, EntryLabel::Adjustment,
                                   EntryLabel::Dynamics};
constexpr MenuHeading kHeadings[5] = {MenuHeading::File, MenuHeading::Edit, MenuHeading::Play, MenuHeading::Misc,
                                      MenuHeading::Help};

// While a performance plays, every key of the application comes here: the
// space bar, wherever the focus is, asks the player to stop; every other key
// is swallowed, so no field, button or shortcut acts meanwhile.
class PlayKeyFilter final : public QObject {
public:
    // Holds a reference to the window's stop flag, the same one PlayMusic hands to the player, so
    // storing true here reaches the playing thread without a lock.
    PlayKeyFilter(std::atomic<bool>& stopRequest, QObject* parent) : QObject(parent), stopRequest_(stopRequest) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) stopRequest_.store(true);
                return true;
            case QEvent::ShortcutOverride:
                // Accepted: no shortcut fires; the key press then comes here.
                event->accept();
                return true;
            // The release goes the way of its press, and a shortcut event that still got through
            // is dropped.
            case QEvent::KeyRelease:
            case QEvent::Shortcut: return true;
            default: return QObject::eventFilter(watched, event);
        }
    }

private:
    std::atomic<bool>& stopRequest_;
};

// Dynamic property with the help topic number. Reading it back with toInt gives 0, the contents
// page, for a widget or action on which it was never set, such as the Accept button.
const char* kHelpContextProperty = "helpContext";
// Records whether a command can be used at all, apart from the enabled state of its action, so
// that SetActionsAvailable can enable a whole menu again without enabling the commands marked
// unavailable.
const char* kAvailableProperty = "available";

}  // namespace

// The callbacks set here use labels that BuildControls creates, so nothing may write a text
// through ui_ until it has run. The first Mirror needs the controls and the menus, and therefore
// comes last.
frmKLX::frmKLX(ShellState& shell, Profile& profile, QWidget* parent)
    : QMainWindow(parent), shell_(shell), profile_(profile), ui_(this) {
    setObjectName(QStringLiteral("frmKLX"));
    setWindowTitle(QString::fromLatin1(kCaptionPrefix));
    setFont(SansFont(8.25));
    model_ = std::make_unique<EntryModel>(piece_, files_, timing_, ui_);

    // Progress texts are written in the middle of long operations that do
    // not return to the event loop (Recalc, export): they are painted at once.
    ui_.onHintLine = [this](const QString& t) {
        pnlComment1_->setText(t);
        if (pnlComment1_->isVisible()) pnlComment1_->repaint();
    };
    ui_.onKeyLine = [this](const QString& t) {
        pnlComment2_->setText(t);
        if (pnlComment2_->isVisible()) pnlComment2_->repaint();
    };
    ui_.onTrackCount = [this](int track, const QString& t) {
        // Tracks count from 1 and the labels from 0: track 16 goes to trkDat_[15], and a number
        // outside 1 to 16 is dropped instead of being used as an index.
        if (track >= 1 && track <= 16) trkDat_[static_cast<size_t>(track - 1)]->setText(t);
    };
    ui_.onCaption = [this](const QString& t) { setWindowTitle(t); };
    ui_.onTitleLabel = [this](const QString& t) { lblTitle_->setText(t); };

    BuildControls();
    BuildMenus();
    help_ = new HelpWindow(this);
    // Only created here; SetPlayingState installs it on the application while a performance plays
    // and removes it afterwards.
    playKeys_ = new PlayKeyFilter(stopRequest_, this);
    // The designed client area: 9480 x 6690 twips below the menu bar.
    resize(Tw(9480), Tw(6690) + menuBar()->sizeHint().height());
    // The window is not shown yet, so no field could take the focus; Load mirrors again with the
    // focus.
    Mirror(false);
}

// The player's thread uses engine_, output_ and stopRequest_, so it must be stopped and waited for
// before these members are destroyed. Removing the key filter has no effect when it is not
// installed.
frmKLX::~frmKLX() {
    qApp->removeEventFilter(playKeys_);
    AbortPlaying();
    files_.CloseAll();
}

// Lays out the fixed client area in twips. Each edit is tied to its field twice, by its place in
// fields_ and by the field its text handler captures. The fields start hidden and appear when
// Mirror finds that the model wants them visible.
void frmKLX::BuildControls() {
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("frmKLXClient"));
    FillBackground(central_, kSalmon);
    // Neither Tab nor a click brings the focus here, but ApplyFocus can still set it from code
    // when no field may have it. Keys then travel up from this widget to keyPressEvent.
    central_->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(central_);
    QWidget* c = central_;

    // Left column.
    QLabel* heading = MakeLabel(c, QStringLiteral("Inputs and Edits"), "lblInputsHeading", TwRect(285, 360, 1815, 285));
    heading->setFont(SansFont(9.75, true));
    heading->setAlignment(Qt::AlignCenter);
    MakeCaption(c, QStringLiteral("Title"), "lblCapTitle", 720);
    lblTitle_ = MakeLabel(c, QString(), "lblTitle", TwRect(2160, 720, 1575, 285));
    lblTitle_->setFrameStyle(QFrame::Box | QFrame::Plain);
    FillBackground(lblTitle_, Qt::white);
    lblTitle_->setIndent(3);

    for (int i = 0; i < kEntryFieldCount; ++i) {
        const FieldRow& row = kFieldRows[i];
        QLabel* caption = MakeCaption(c, QString::fromLatin1(row.caption), row.captionName, row.top);
        auto* edit = new QLineEdit(c);
        edit->setObjectName(QLatin1String(ControlName(row.field)));
        edit->setGeometry(TwRect(2160, row.top, row.width, 285));
        edit->setFocusPolicy(Qt::StrongFocus);
        edit->setProperty(kHelpContextProperty, row.helpContext);
        // The filter sees keys and focus changes before the edit does, so the model can decide
        // first.
        edit->installEventFilter(this);
        edit->hide();
        fields_[static_cast<size_t>(i)] = edit;
        const EntryField field = row.field;
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // The setText calls in Mirror raise textChanged too; without this test the model would
            // be handed its own text back as an edit. What passes is real editing, such as
            // Backspace, a paste or the insert in HandleFieldKey.
            if (mirroring_) return;
            model_->SetText(field, ToLatin1(text));
        });
        // Octave is the sixth row, index 5, so rows 5 to 8 land in slots 0 to 3.
        if (i >= Index(EntryField::Octave)) dependentLabels_[static_cast<size_t>(i - Index(EntryField::Octave))] = caption;
    }
    // Each call links one pair, and the loop stops one short of the end, so the fields form a
    // single chain from Tempo to Dynamics.
    for (int i = 0; i + 1 < kEntryFieldCount; ++i)
        setTabOrder(fields_[static_cast<size_t>(i)], fields_[static_cast<size_t>(i + 1)]);

    // The fixed reminders beside the fields.
    const QFont serif = SerifFont(9.75);
    MakeLabel(c, QStringLiteral("(Press Esc to Terminate)"), "lblEscReminder", TwRect(3000, 360, 2700, 285))->setFont(serif);
    MakeLabel(c, QStringLiteral("Press Home to increment"), "lblHomeReminder", TwRect(3000, 2520, 2700, 285))->setFont(serif);
    MakeLabel(c, QStringLiteral("Press F7 for various Options"), "lblF7Reminder", TwRect(3120, 2880, 2700, 285))
        ->setFont(serif);

    // Right side: the per-track table.
    label3_ = MakeLabel(c, QString::fromLatin1(kItemsEnteredHeading), "Label3", TwRect(7440, 360, 1575, 285));
    label3_->setFont(SansFont(8.25, true));
    QLabel* trackHeading = MakeLabel(c, QStringLiteral("Track"), "lblTrackHeading", TwRect(7260, 780, 615, 240));
    trackHeading->setAlignment(Qt::AlignCenter);
    const QFont courier = CourierFont(8.25);
    for (int i = 0; i < 16; ++i) {
        // Row i belongs to track i + 1: track 1 sits at 1080 twips and track 16 at 1080 + 240 * 15
        // = 4680.
        const int top = 1080 + 240 * i;
        QLabel* num = MakeLabel(c, QString::number(i + 1), "", TwRect(7440, top, 255, 225));
        num->setObjectName(QStringLiteral("lblTrkNum%1").arg(i));
        num->setFont(courier);
        num->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FillBackground(num, kLightYellow);
        QLabel* dat = MakeLabel(c, QString(), "", TwRect(7800, top, 975, 225));
        dat->setObjectName(QStringLiteral("lblTrkDat%1").arg(i));
        dat->setFont(courier);
        trkNum_[static_cast<size_t>(i)] = num;
        trkDat_[static_cast<size_t>(i)] = dat;
    }

    // Middle: the playing time.
    lblTimeElapsed_ = MakeLabel(c, QString(), "lblTimeElapsed", TwRect(5880, 3480, 1455, 285));
    lblTimeElapsed_->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTimeElapsed_->setAlignment(Qt::AlignCenter);
    FillBackground(lblTimeElapsed_, Qt::white);

    // Bottom: the two buttons and the instruction lines.
    btnAccept_ = new QPushButton(QStringLiteral("Accept &Item"), c);
    btnAccept_->setObjectName(QStringLiteral("btnAccept"));
    btnAccept_->setGeometry(TwRect(2160, 4680, 1335, 375));
    btnAccept_->setFocusPolicy(Qt::StrongFocus);
    // The button is filtered like a field: FieldOf maps it to EntryField::Accept, so the model
    // also hears of keys pressed on it and of the focus reaching or leaving it.
    btnAccept_->installEventFilter(this);
    btnExit_ = new QPushButton(QStringLiteral("E&xit to Menu"), c);
    btnExit_->setObjectName(QStringLiteral("btnExitKLXfrm"));
    btnExit_->setGeometry(TwRect(3720, 4680, 1335, 375));
    // A click on Exit must not leave (and check) the focused field first.
    btnExit_->setFocusPolicy(Qt::NoFocus);
    // The model does the accepting and may change texts, enabled fields and the focus, so the
    // whole state is mirrored afterwards.
    connect(btnAccept_, &QPushButton::clicked, this, [this] {
        model_->Accept();
        Mirror();
    });
    connect(btnExit_, &QPushButton::clicked, this, [this] {
        model_->ExitToMenu();
        Mirror();
    });

    auto* frame = new QGroupBox(QStringLiteral("Instructions:"), c);
    frame->setObjectName(QStringLiteral("fraInstructions"));
    frame->setGeometry(TwRect(0, 5100, 9480, 1500));
    // The lines sit at 5350 and 5800 on the window, inside the frame.
    pnlComment1_ = MakeLabel(frame, QString(), "pnlComment1", TwRect(52, 5350 - 5100, 9375, 375));
    pnlComment2_ = MakeLabel(frame, QString(), "pnlComment2", TwRect(52, 5800 - 5100, 9375, 375));
    for (QLabel* p : {pnlComment1_, pnlComment2_}) {
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setIndent(4);
    }
}

// The help topic goes on the menu's own action, because that action is what the F1 handling falls
// back on when no item is highlighted. The same action is what Mirror shows or hides to control
// the heading.
QMenu* frmKLX::AddMenu(const char* caption, const char* name, int helpContext, MenuHeading heading) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setProperty(kHelpContextProperty, helpContext);
    menu->installEventFilter(this);
    // The signal comes before the menu appears, so HeadingOpened can still change which items are
    // enabled.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, heading] { HeadingOpened(menu, heading); });
    return menu;
}

// Returns the action so that the caller can connect it; BuildMenus leaves the commands it passes
// as unavailable unconnected.
QAction* frmKLX::AddItem(QMenu* menu, const char* caption, const char* name, int helpContext, bool available) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QLatin1String(name));
    a->setProperty(kHelpContextProperty, helpContext);
    // Commands whose operations are not built yet are shown disabled.
    a->setProperty(kAvailableProperty, available);
    a->setEnabled(available);
    return a;
}

// Each heading is made by AddMenu, which ties it to a MenuHeading for the model, and its commands
// are added in the order they appear. The object names identify the actions independently of their
// captions.
void frmKLX::BuildMenus() {
    mnuFile_ = AddMenu("&File", "mnuFile", 11, MenuHeading::File);
    connect(AddItem(mnuFile_, "&New...", "mnuFilNew", 11, true), &QAction::triggered, this, &frmKLX::FileNew);
    connect(AddItem(mnuFile_, "&Open...", "mnuFilOpen", 11, true), &QAction::triggered, this, &frmKLX::FileOpen);
    connect(AddItem(mnuFile_, "&Recalc...", "mnuFilRecalc", 11, true), &QAction::triggered, this,
            &frmKLX::FileRecalc);
    connect(AddItem(mnuFile_, "&Delete", "mnuFilDelete", 11, true), &QAction::triggered, this, &frmKLX::FileDelete);
    connect(AddItem(mnuFile_, "&Save", "mnuFilSave", 11, true), &QAction::triggered, this, &frmKLX::FileSave);
    connect(AddItem(mnuFile_, "&Make .MID file...", "mnuFilMid", 11, true), &QAction::triggered, this,
            &frmKLX::FileMakeMid);
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuFilLine"));
    connect(AddItem(mnuFile_, "E&xit", "mnuFilExit", 11, true), &QAction::triggered, this, [this] { FileExit(); });
    // Slot 0 is the separator above the recent titles and the slots from 1 on are the titles; all
    // stay hidden until RebuildRecentMenu finds entries for them.
    fileArray_[0] = mnuFile_->addSeparator();
    fileArray_[0]->setObjectName(QStringLiteral("mnuFileArray0"));
    fileArray_[0]->setVisible(false);
    for (int i = 1; i <= kRecentTitleCount; ++i) {
        QAction* a = mnuFile_->addAction(QString());
        a->setObjectName(QStringLiteral("mnuFileArray%1").arg(i));
        // These actions are not made by AddItem, so the property is set by hand; without it
        // SetActionsAvailable would disable them each time the File menu opens.
        a->setProperty(kAvailableProperty, true);
        a->setVisible(false);
        // The slot number is captured by value: slot 1 opens recent_[0] and slot 4 opens
        // recent_[3].
        connect(a, &QAction::triggered, this, [this, i] { FileOpenRecent(i - 1); });
        fileArray_[static_cast<size_t>(i)] = a;
    }

    mnuEdit_ = AddMenu("&Edit", "mnuEdit", 12, MenuHeading::Edit);
    connect(AddItem(mnuEdit_, "Add/Edit/Scan &Notes...", "mnuEdtNotes", 13, true), &QAction::triggered, this,
            &frmKLX::EditNotes);
    AddItem(mnuEdit_, "Edit &Dynamics...", "mnuEdtDynamics", 14, false);
    AddItem(mnuEdit_, "Edit &Adjustment...", "mnuEdtAdjustment", 15, false);
    AddItem(mnuEdit_, "&Copy a Section...", "mnuEdtCopy", 16, false);
    AddItem(mnuEdit_, "&Vertical Copy", "mnuEdtVertical", 0, false);
    AddItem(mnuEdit_, "Add/Edit/Delete &Tempo...", "mnuEdtTempo", 17, false);
    AddItem(mnuEdit_, "Add/Edit/Delete &Location...", "mnuEdtLocation", 18, false);
    AddItem(mnuEdit_, "Apply &Staccato...", "mnuEdtStaccato", 19, false);
    AddItem(mnuEdit_, "&Reverse Staccato...", "mnuEdtReverseStac", 20, false);
    AddItem(mnuEdit_, "Revise &Parameters...", "mnuEdtParameters", 21, false);
    AddItem(mnuEdit_, "S&et a Track to Rests", "mnuEdtRests", 0, false);

    mnuPlay_ = AddMenu("&Play", "mnuPlay", 22, MenuHeading::Play);
    connect(AddItem(mnuPlay_, "Play the &Music...", "mnuPlyMusic1", 22, true), &QAction::triggered, this,
            &frmKLX::PlayMusic);
    AddItem(mnuPlay_, "&Balance Tracks...", "mnuPlyBalance", 22, false);
    connect(AddItem(mnuPlay_, "&Suppress...", "mnuPlySuppress", 22, true), &QAction::triggered, this,
            &frmKLX::PlaySuppress);
    connect(AddItem(mnuPlay_, "&Reinstate...", "mnuPlyReinstate", 22, true), &QAction::triggered, this,
            &frmKLX::PlayReinstate);

    mnuMisc_ = AddMenu("&Miscellaneous", "mnuMisc", 23, MenuHeading::Misc);
    AddItem(mnuMisc_, "&Set Parameters...", "mnuMisParameters", 25, false);
    AddItem(mnuMisc_, "Change &Directory...", "mnuMisDirectory", 26, false);
    connect(AddItem(mnuMisc_, "Select &Output...", "mnuMiscMidiMapper", 27, true), &QAction::triggered, this,
            &frmKLX::MiscSelectOutput);
    connect(AddItem(mnuMisc_, "&Play .Mid File", "mnuPlayMid", 22, true), &QAction::triggered, this,
            &frmKLX::MiscPlayMid);
    // Kept in a member because Load decides from the screen size whether to show it.
    mnuMiscResolution_ = AddItem(mnuMisc_, "&Resolution...", "mnuMiscResolution", 24, false);
    mnuMiscResolution_->setVisible(false);

    mnuHelp_ = AddMenu("&Help", "mnuHelp", 0, MenuHeading::Help);
    AddItem(mnuHelp_, "&Overview", "mnuHelpOverview", 0, false);
    connect(AddItem(mnuHelp_, "&Contents", "mnuHelpContents", 0, true), &QAction::triggered, this,
            [this] { ShowHelp(0); });
    connect(AddItem(mnuHelp_, "&Using Help", "mnuHelpUsingHelp", 0, true), &QAction::triggered, this,
            [this] { help_->ShowUsingHelp(); });
    mnuHelp_->addSeparator()->setObjectName(QStringLiteral("mnuHelpDummy"));
    AddItem(mnuHelp_, "&About Keyloom", "mnuHelpAbout", 0, false);
}

// Brings in what depends on the profile and the screen. It changes menus, caption and fields that
// the constructor has built, and ends with a Mirror that also places the focus.
void frmKLX::Load(QSize screen) {
    // 1. Screen scaling; the Resolution command only where scaling applies.
    if (ScalingRatio(screen)) mnuMiscResolution_->setVisible(true);
    placement_ = PlaceMainWindow(this, profile_, shell_.programName, screen);
    // 2. The recent titles.
    recent_ = ReadRecentTitles(profile_);
    RebuildRecentMenu();
    // 3. The data directory and the caption.
    shell_.dataDirectory = GetDataDirectory(profile_);
    ui_.SetCaption(kCaptionPrefix + shell_.dataDirectory);
    // 4. The notation tables are built into the program. 5. The stored
    // defaults, and every track sounds.
    LoadSettingDefaults(piece_, profile_);
    // Made from the number of tracks just loaded, so it must follow LoadSettingDefaults.
    piece_.suppressionMask = AllTracks(piece_.settings.numberOfTracks);
    // 6. The fields start empty, in menu mode.
    ui_.SetKeyLine(kMenuModeKeyLine);
    Mirror();
}

// ---- Recent titles ----------------------------------------------------------

void frmKLX::PutOnRecentList(const std::string& settingsPath) {
    ::keyloom::ui::PutOnRecentList(recent_, settingsPath);
    // The menu follows at once, while the profile is written only when the window closes, by
    // WriteRecentList.
    RebuildRecentMenu();
}

// A failed write is ignored, so it cannot keep the window from closing.
void frmKLX::WriteRecentList() { (void)WriteRecentTitles(profile_, recent_); }

// The actions are reused, not created anew: with two recent titles, slots 1 and 2 show recent_[0]
// and recent_[1], and slots 3 and 4 are hidden with an empty text.
void frmKLX::RebuildRecentMenu() {
    fileArray_[0]->setVisible(!recent_.empty());
    for (int i = 1; i <= kRecentTitleCount; ++i) {
        QAction* a = fileArray_[static_cast<size_t>(i)];
        const bool present = static_cast<size_t>(i) <= recent_.size();
        a->setVisible(present);
        // The list holds paths as file-system bytes, which decodeName turns into text for display.
        QString caption = present ? QFile::decodeName(recent_[static_cast<size_t>(i - 1)].c_str()) : QString();
        // The path is the caption as it stands: no access key.
        a->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

// ---- Mirroring the model --------------------------------------------------

void frmKLX::Mirror(bool applyFocus) {
    // The earlier value is put back at the end, not plain false, so a call made during another
    // guarded focus move does not lift that guard.
    const bool wasMoving = movingFocus_;
    movingFocus_ = true;  // hiding a focused field moves the focus: not the user's move
    mirroring_ = true;
    const bool visible = model_->fieldsVisible();
    for (int i = 0; i < kEntryFieldCount; ++i) {
        const auto field = static_cast<EntryField>(i);
        QLineEdit* e = fields_[static_cast<size_t>(i)];
        const QString text = FromLatin1(model_->text(field));
        // Setting a text moves the cursor and drops the selection and the undo history, so an
        // unchanged one is left alone. This matters because Mirror runs after ordinary typing as
        // well.
        if (e->text() != text) e->setText(text);
        e->setEnabled(model_->fieldEnabled(field));
        e->setVisible(visible);
    }
    for (int i = 0; i < 4; ++i) {
        QLabel* l = dependentLabels_[static_cast<size_t>(i)];
        const QString caption = FromLatin1(model_->labelCaption(kLabels[i]));
        if (l->text() != caption) l->setText(caption);
        l->setEnabled(model_->labelEnabled(kLabels[i]));
    }
    QLineEdit* bar = fields_[static_cast<size_t>(Index(EntryField::Measure))];
    // Starting from the palette of the first field removes a white or yellow left by an earlier
    // call, so Normal needs no colour of its own.
    QPalette pal = fields_[0]->palette();
    switch (model_->measureBackground()) {
        case MeasureBackground::Normal: break;
        case MeasureBackground::White: pal.setColor(QPalette::Base, Qt::white); break;
        case MeasureBackground::Yellow: pal.setColor(QPalette::Base, kMeasureYellow); break;
    }
    bar->setPalette(pal);
    label3_->setText(FromLatin1(model_->tableHeading()));
    // Hiding the menu's action takes its heading off the menu bar.
    mnuFile_->menuAction()->setVisible(model_->menuVisible(MenuHeading::File));
    mnuEdit_->menuAction()->setVisible(model_->menuVisible(MenuHeading::Edit));
    mnuPlay_->menuAction()->setVisible(model_->menuVisible(MenuHeading::Play));
    mnuMisc_->menuAction()->setVisible(model_->menuVisible(MenuHeading::Misc));
    mnuHelp_->menuAction()->setVisible(model_->menuVisible(MenuHeading::Help));
    btnAccept_->setEnabled(model_->buttonsEnabled());
    btnExit_->setEnabled(model_->buttonsEnabled());
    mirroring_ = false;
    movingFocus_ = wasMoving;
    // This waits until the fields are shown and enabled, since ApplyFocus passes over a hidden or
    // disabled target. The focus handlers in eventFilter pass false because Qt is still in the
    // middle of its own move there.
    if (applyFocus) ApplyFocus();
}

// Puts the keyboard focus where the model wants it, or on the client area when the model names no
// field or the target is hidden or disabled. The serial, compared with the one last mirrored,
// tells a new request for the focus from a mere refresh, so typing in a field does not select its
// text again after every character.
void frmKLX::ApplyFocus() {
    const EntryField f = model_->focus();
    QWidget* target = f == EntryField::None ? static_cast<QWidget*>(central_) : WidgetOf(f);
    const bool serialChanged = model_->focusSerial() != mirroredFocusSerial_;
    mirroredFocusSerial_ = model_->focusSerial();
    if (!target || !target->isVisible() || !target->isEnabled()) target = central_;
    const bool wasMoving = movingFocus_;
    // The focus events are delivered inside setFocus, so this guard keeps eventFilter from
    // reporting the move to the model as the user's own.
    movingFocus_ = true;
    if (QApplication::focusWidget() != target || !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
    movingFocus_ = wasMoving;
    // A field selects its whole text whenever the model puts the focus on it.
    if (serialChanged)
        if (auto* e = qobject_cast<QLineEdit*>(target)) e->selectAll();
}

// The reverse of WidgetOf. None means that the object is not part of the entry screen, and
// eventFilter then passes its events on.
EntryField frmKLX::FieldOf(QObject* widget) const {
    for (int i = 0; i < kEntryFieldCount; ++i)
        if (fields_[static_cast<size_t>(i)] == widget) return static_cast<EntryField>(i);
    if (widget == btnAccept_) return EntryField::Accept;
    return EntryField::None;
}

// None has no widget and gives null, which callers must test for. Accept lies outside fields_, so
// both are dealt with before the index is used.
QWidget* frmKLX::WidgetOf(EntryField field) const {
    if (field == EntryField::Accept) return btnAccept_;
    if (field == EntryField::None) return nullptr;
    return fields_[static_cast<size_t>(Index(field))];
}

// ---- Keys and focus ---------------------------------------------------------

std::optional<EntryKey> frmKLX::EntryKeyOf(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers m = event->modifiers();
    const bool alt = (m & Qt::AltModifier) && !(m & Qt::ControlModifier);
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return EntryKey::Enter;
        case Qt::Key_Up: return EntryKey::Up;
        // Qt usually reports Shift+Tab as Backtab, but a Tab with Shift held can occur too; both
        // end as ShiftTab.
        case Qt::Key_Tab: return (m & Qt::ShiftModifier) ? EntryKey::ShiftTab : EntryKey::Tab;
        case Qt::Key_Backtab: return EntryKey::ShiftTab;
        case Qt::Key_Home: return EntryKey::Home;
        case Qt::Key_F2: return EntryKey::F2;
        case Qt::Key_F3: return EntryKey::F3;
        case Qt::Key_F4: return EntryKey::F4;
        case Qt::Key_F5: return EntryKey::F5;
        case Qt::Key_F6: return EntryKey::F6;
        case Qt::Key_F7: return EntryKey::F7;
        case Qt::Key_F8: return EntryKey::F8;
        case Qt::Key_F9: return EntryKey::F9;
        case Qt::Key_F10: return EntryKey::F10;
        case Qt::Key_F11: return EntryKey::F11;
        case Qt::Key_F12: return EntryKey::F12;
        case Qt::Key_Escape: return EntryKey::Esc;
        case Qt::Key_I:
            if (alt) return EntryKey::AltI;
            break;
        case Qt::Key_X:
            if (alt) return EntryKey::AltX;
            break;
        default: break;
    }
    return std::nullopt;
}

// Returns true when the key is used up and false when the widget is to process it itself. F1 is
// tried first, then the keys EntryKeyOf knows, and last the characters, which the model may change
// or refuse before they are inserted.
bool frmKLX::HandleFieldKey(EntryField field, QKeyEvent* event) {
    // Only these three count as held modifiers. Qt also sets a bit for keys of the numeric keypad,
    // and keypad Enter must not look like a modified key.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        QWidget* w = WidgetOf(field);
        ShowHelp(w ? w->property(kHelpContextProperty).toInt() : 0);
        return true;
    }
    if (const auto key = EntryKeyOf(event)) {
        const bool accessKey = *key == EntryKey::AltI || *key == EntryKey::AltX || *key == EntryKey::ShiftTab;
        const KeyResult r = model_->Key(*key, field, accessKey ? false : mods != Qt::NoModifier);
        Mirror();
        // An ignored key such as Home goes on to the edit, which then moves its cursor as usual.
        if (r != KeyResult::Ignored) return true;
        // Enter never reaches a field, and Qt does not move the focus by itself.
        return *key == EntryKey::Enter || *key == EntryKey::Tab || *key == EntryKey::ShiftTab;
    }
    // The Accept button is no edit, so characters pressed on it are left to Qt, for example Space
    // to press it.
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(field));
    if (!edit) return false;
    if (event->key() == Qt::Key_Backspace) {
        // The model hears of the Backspace before the text changes; the edit then deletes, and
        // textChanged brings the model the shortened text.
        model_->TypeCharacter(field, '\b');
        return false;  // the field removes the character
    }
    const QString text = event->text();
    // Ctrl and Meta combinations are left to the edit, which keeps its copy and paste keys
    // working.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    const QChar ch = text.at(0);
    // A key such as Delete can carry a control character as its text; it is left to the edit.
    if (!ch.isPrint()) return false;
    // Texts are single-byte characters: others are not taken.
    if (ch.unicode() > 0xFF) return true;
    // The model may answer with another character than the one typed, or with '\0' to refuse it.
    // The key is used up in either case, so the edit never inserts the typed character on its own
    // account.
    const char out = model_->TypeCharacter(field, static_cast<char>(ch.unicode()));
    // The cast to uchar keeps codes above 0x7F from turning negative where char is signed, so 0xE9
    // becomes U+00E9. The insert replaces any selected text and raises textChanged, which hands
    // the full text to the model.
    if (out != '\0') edit->insert(QString(QChar(static_cast<uchar>(out))));
    Mirror();
    return true;
}

// Watches the menus, the entry fields and the Accept button. Returning true ends an event here;
// all other events go on to the base class and then to the widget. Focus changes are reported to
// the model but never swallowed, because the edit needs them for its cursor.
bool frmKLX::eventFilter(QObject* watched, QEvent* event) {
    // F1 on a menu item opens its help topic.
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            // With no item highlighted the topic of the heading itself is used. The menu is closed
            // before help appears, since an open popup holds on to the mouse and keyboard.
            QAction* a = menu->activeAction() ? menu->activeAction() : menu->menuAction();
            menu->close();
            ShowHelp(a->property(kHelpContextProperty).toInt());
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    const EntryField field = FieldOf(watched);
    if (field == EntryField::None) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // The keys of the entry screen come to the model, not to shortcuts.
            auto* key = static_cast<QKeyEvent*>(event);
            if (EntryKeyOf(key) || key->key() == Qt::Key_F1) {
                // An accepted override makes Qt send the key as an ordinary key press, so Alt+X
                // pressed in a field comes to HandleFieldKey and not to the Exit button, whose
                // access key it is.
                event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
            if (HandleFieldKey(field, static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::FocusIn: {
            // Moves made by ApplyFocus, or caused by Mirror hiding a field, are not the user's and
            // must not start the model's checks.
            if (movingFocus_) break;
            // Coming back from another window, a popup or the menu bar is no move between fields,
            // so the model is not told of it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                reason == Qt::MenuBarFocusReason)
                break;
            model_->EnterField(field);
            Mirror(false);
            if (model_->focus() != field) {
                // The checks sent the focus elsewhere: move it once Qt has finished its own move.
                QTimer::singleShot(0, this, [this] { ApplyFocus(); });
            } else if (auto* e = qobject_cast<QLineEdit*>(watched)) {
                // The serial counts as mirrored from here, so the next ApplyFocus does not select
                // the text a second time. The selection itself waits for the event loop, because a
                // mouse click sets the cursor after the focus has arrived and would undo it.
                mirroredFocusSerial_ = model_->focusSerial();
                QTimer::singleShot(0, e, [e] { e->selectAll(); });
            }
            break;
        }
        case QEvent::FocusOut: {
            if (movingFocus_) break;
            // The same three reasons are passed over as on entry; opening a menu or switching
            // windows must not check a half-typed field.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
                reason == Qt::MenuBarFocusReason)
                break;
            // The second argument tells the model that the user went backwards with Backtab; it is
            // false for a click or any other move.
            model_->LeaveField(field, reason == Qt::BacktabFocusReason);
            Mirror(false);
            break;
        }
        default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Receives the keys no child widget has used, such as those pressed while the client area has the
// focus. They go to the model with None as the field, and there is no text handling since nothing
// is being edited.
void frmKLX::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        ShowHelp(0);
        return;
    }
    if (const auto key = EntryKeyOf(event)) {
        const bool accessKey = *key == EntryKey::AltI || *key == EntryKey::AltX || *key == EntryKey::ShiftTab;
        // Only a key the model has used is followed by Mirror; an ignored one goes to the base
        // class.
        if (model_->Key(*key, EntryField::None, accessKey ? false : mods != Qt::NoModifier) != KeyResult::Ignored) {
            Mirror();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// ---- Menus -------------------------------------------------------------------

void frmKLX::SetActionsAvailable(QMenu* menu, bool available) {
    // Enabling takes the available property into account, so a command marked unavailable stays
    // grey in both cases. Separators do not carry the property and are skipped.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) a->setEnabled(available && a->property(kAvailableProperty).toBool());
}

// Runs just before the menu shows, and takes one of two ways. Edit or Play without an open title
// has its items disabled and asks the model later, from the event loop. Otherwise the model is
// asked at once, and the menu is hidden again if the answer is not to proceed.
void frmKLX::HeadingOpened(QMenu* menu, MenuHeading heading) {
    const bool needsTitle = heading == MenuHeading::Edit || heading == MenuHeading::Play;
    if (needsTitle && !piece_.titleOpen) {
        // Nothing may be chosen; the message comes once the menu has been put away.
        SetActionsAvailable(menu, false);
        QTimer::singleShot(0, this, [this, menu, heading] {
            menu->hide();
            const MenuHeadingResult r = model_->MenuHeadingChosen(heading);
            if (r.clearTimeElapsed) lblTimeElapsed_->clear();
            // Undoes the disabling above; the menu is already hidden by now.
            SetActionsAvailable(menu, true);
            Mirror();
        });
        return;
    }
    SetActionsAvailable(menu, true);
    const MenuHeadingResult r = model_->MenuHeadingChosen(heading);
    if (r.clearTimeElapsed) lblTimeElapsed_->clear();
    if (!r.proceed) {
        SetActionsAvailable(menu, false);
        // The menu is not on the screen yet while this signal is handled, so hiding it has to wait
        // for the event loop.
        QTimer::singleShot(0, menu, &QMenu::hide);
    }
    // The focus is left alone while a menu is opening.
    Mirror(false);
}

// ---- Commands ------------------------------------------------------------------

TitleContext frmKLX::MakeTitleContext() {
    // The two callbacks let the title functions update the recent list and recalculate without
    // knowing the window. They capture this, so a context must not outlive it; each command makes
    // a fresh one.
    return TitleContext{ui_, shell_, profile_, [this](const std::string& path) { PutOnRecentList(path); },
                        [this](Piece& p) { return Recalc(p, timing_, ui_); }};
}

namespace {
// Rows of tracks beyond those in use show nothing.
void ClearUnusedRows(std::array<QLabel*, 16>& rows, int numberOfTracks) {
    // The rows count from 0: with 4 tracks in use, rows 4 to 15, that is tracks 5 to 16, are
    // cleared.
    for (int i = numberOfTracks; i < 16; ++i) rows[static_cast<size_t>(i)]->clear();
}
}  // namespace

// When NewTitle returns false the table and the model are left as they are, but Mirror runs either
// way. TitleOpened receives true for a new title and false for one opened from disk.
void frmKLX::FileNew() {
    TitleContext ctx = MakeTitleContext();
    if (NewTitle(piece_, ctx)) {
        ClearUnusedRows(trkDat_, piece_.settings.numberOfTracks);
        model_->TitleOpened(true);
    }
    Mirror();
}

void frmKLX::FileOpen() {
    TitleContext ctx = MakeTitleContext();
    if (OpenTitle(piece_, ctx)) {
        ClearUnusedRows(trkDat_, piece_.settings.numberOfTracks);
        model_->TitleOpened(false);
    }
    Mirror();
}

void frmKLX::FileOpenRecent(int index) {
    if (index < 0 || static_cast<size_t>(index) >= recent_.size()) return;
    // A copy, not a reference: the context's callback can reorder recent_ while the title is being
    // opened, and a reference would then name another entry or none.
    const std::string path = recent_[static_cast<size_t>(index)];
    TitleContext ctx = MakeTitleContext();
    if (OpenTitle(piece_, ctx, path)) {
        ClearUnusedRows(trkDat_, piece_.settings.numberOfTracks);
        model_->TitleOpened(false);
    }
    Mirror();
}

// The dialog's selection is stored in piece_ before Recalc is called on it. Without an open title
// the command ends with a message and changes nothing.
void frmKLX::FileRecalc() {
    if (!piece_.titleOpen) {
        ShowMessage(ui_, kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation);
        return;
    }
    piece_.currentOperation = "mnuFilRecalc";
    frmTrackSel dialog(this);
    dialog.SetCaption(QStringLiteral("Tracks"));
    dialog.SetNumberOfTracks(piece_.settings.numberOfTracks);
    PlaceWindow(&dialog, profile_, shell_.programName);
    dialog.exec();
    const TrackSelectionRecord selection = dialog.record();
    // Choosing no track ends the command before trackSelection is touched, so the earlier
    // selection stays.
    if (!selection.AnySelected()) return;
    piece_.trackSelection = selection.trackSelection;
    ui_.SetHintLine("Recalculating...");
    ui_.SetKeyLine("");
    ui_.SetBusy(true);
    Recalc(piece_, timing_, ui_);
    ui_.SetBusy(false);
    Mirror();
}

void frmKLX::FileDelete() { DeleteTitle(piece_, ui_); }

void frmKLX::FileSave() {
    TitleContext ctx = MakeTitleContext();
    SaveTitle(piece_, ctx);
    Mirror();
}

// The question here offers Cancel, which the one in closeEvent does not. False means that the
// window stays open, after a Cancel or a failed save; No goes straight on to closing.
bool frmKLX::FileExit() {
    if (piece_.titleOpen && piece_.unsavedChanges) {
        const MsgResult r = ui_.MessageBox(kSaveChangesText, kSaveFileTitle, MsgIcon::Stop, MsgButtons::YesNoCancel);
        if (r == MsgResult::Cancel) return false;
        if (r == MsgResult::Yes) {
            TitleContext ctx = MakeTitleContext();
            // A save that failed keeps the program, and the changes, alive.
            if (!SaveTitle(piece_, ctx)) return false;
        }
    }
    WriteRecentList();
    help_->close();
    // Set before close, so that closeEvent neither asks about the changes nor writes the list a
    // second time.
    closing_ = true;
    close();
    return true;
}

// Reached from FileExit with closing_ set, and also when the window is closed by other means, in
// which case the save question and the writing of the recent list are still to be done here.
void frmKLX::closeEvent(QCloseEvent* event) {
    // A performance still playing ends at once and its output is released;
    // the keys are the window's again (for the save question).
    if (playing_) {
        // This also ends the wait loop in PlayMusic. PlayMusic is still on the call stack and does
        // the rest of its clean-up once this handler has returned.
        AbortPlaying();
        SetPlayingState(false);
    }
    if (!closing_) {
        if (piece_.titleOpen && piece_.unsavedChanges) {
            const MsgResult r = ui_.MessageBox(kSaveChangesText, kSaveFileTitle, MsgIcon::Stop, MsgButtons::YesNo);
            if (r == MsgResult::Yes) {
                TitleContext ctx = MakeTitleContext();
                if (!SaveTitle(piece_, ctx)) {
                    // The window stays open, and closing_ is still false, so the next attempt to
                    // close asks again.
                    event->ignore();
                    return;
                }
            }
        }
        WriteRecentList();
        help_->close();
        closing_ = true;
    }
    // The files are closed only once the close is certain, after any save.
    files_.CloseAll();
    event->accept();
}

// The model switches from the menus to the entry fields; Mirror then shows the fields and puts the
// focus where the model wants it.
void frmKLX::EditNotes() {
    model_->EnterInputMode();
    Mirror();
}

// A context above 0 asks for that topic, and 0 for the contents page. The help window is not
// called when the file is missing, and a page that cannot be shown gives the same message.
void frmKLX::ShowHelp(int context) {
    const QString file = QFile::decodeName(shell_.helpFilePath.c_str());
    const bool shown = QFile::exists(file) && (context > 0 ? help_->ShowTopic(file, context) : help_->ShowContents(file));
    if (!shown) ShowMessage(ui_, HelpFileMissingText(shell_), kHelpFileMissingTitle, MsgIcon::Exclamation);
}

// ---- Export, playing and the output ----------------------------------------

void frmKLX::FileMakeMid() {
    piece_.currentOperation = "mnuFilMid";
    MakeMidFile(piece_, ui_, MakeMidFileDialog(this, profile_, shell_.programName));
    Mirror();
}

// Switches the window between entry and playing. A call that changes nothing returns at once,
// which matters because closeEvent may already have ended the playing state when PlayMusic comes
// to end it.
void frmKLX::SetPlayingState(bool playing) {
    if (playing == playing_) return;
    playing_ = playing;
    menuBar()->setEnabled(!playing);
    if (playing) {
        // The widgets are disabled directly and the model is not told, so its own state survives
        // and Mirror can restore from it afterwards.
        for (QLineEdit* e : fields_) e->setEnabled(false);
        btnAccept_->setEnabled(false);
        btnExit_->setEnabled(false);
        qApp->installEventFilter(playKeys_);
    } else {
        qApp->removeEventFilter(playKeys_);
        Mirror(false);  // the fields and buttons as the model has them
    }
}

// Once Wait has returned, the player's thread no longer uses engine_ and output_. The player is
// kept between performances, so null means that none has been started yet; playLoop_ is null
// unless PlayMusic is waiting.
void frmKLX::AbortPlaying() {
    if (!player_) return;
    player_->Abort();
    player_->Wait();
    if (playLoop_) playLoop_->quit();
}

// Prepares the piece, asks for the range, opens the output, starts the player's thread and waits
// until it is done. The thread works with engine_ and output_ by reference, so both are released
// only after Wait, or when no thread was started. A return before SetPlayingState leaves the
// window ready for entry.
void frmKLX::PlayMusic() {
    // The wait below handles events, so this refuses a second performance started from inside the
    // first.
    if (playing_) return;
    if (!piece_.titleOpen) {
        ShowMessage(ui_, kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation);
        return;
    }
    piece_.currentOperation = "mnuPlyMusic1";
    // The Recalc warning, the preparation (the totals go to the table) and
    // "Press Spacebar to terminate".
    if (!BeginPlayTheMusic(piece_, ui_)) {
        Mirror();
        return;
    }
    // The start and end locations; Cancel leaves the hint line as it is.
    {
        frmStartEnd dialog(piece_, ui_, this);
        PlaceWindow(&dialog, profile_, shell_.programName);
        dialog.exec();
        if (dialog.record().dialogResult != "okay") return;
    }

    // The output chosen under Select Output. Opening the built-in
    // synthesizer loads its SoundFont, which takes a moment.
    output_ = MakeMidiOutput(DefaultOutputName(profile_), FindSoundFont(profile_));
    ui_.SetBusy(true);
    const bool opened = OpenMidiOutput(*output_, profile_, ui_);
    ui_.SetBusy(false);
    if (!opened) {
        output_.reset();
        return;
    }

    // The engine takes a copy of the performance, so the piece stays with
    // this thread; the player's thread only posts the elapsed time here.
    engine_ = std::make_unique<TickEngine>(EngineInputFromPiece(piece_));
    // Made once and used again for later performances.
    if (!player_) player_ = std::make_unique<Player>();
    // Reports are queued and may still be waiting when their performance is over. Each carries the
    // number of its own performance: one sent by number 3 is dropped once playSerial_ is 4.
    const int serial = ++playSerial_;
    lblTimeElapsed_->setText(FromLatin1(ElapsedTimeText(0)));
    SetPlayingState(true);
    const bool started =
        player_->Start(*engine_, *output_, stopRequest_, [this, serial](const std::string& text, bool finished) {
            // The player's thread: nothing here touches a widget.
            QMetaObject::invokeMethod(
                this,
                [this, serial, t = FromLatin1(text), finished] {
                    // Runs on the window's thread, taken from its event queue. The first test
                    // drops reports that arrive after playing has ended, the second those of an
                    // earlier performance.
                    if (!playing_ || serial != playSerial_) return;
                    lblTimeElapsed_->setText(t);
                    if (finished && playLoop_) playLoop_->quit();
                },
                Qt::QueuedConnection);
        });
    // With no thread running there is nothing to wait for, so the playing state, the engine and
    // the output are undone at once.
    if (!started) {
        SetPlayingState(false);
        engine_.reset();
        output_.reset();
        ui_.SetHintLine("");
        ShowError(ui_, EAGAIN);
        return;
    }

    // Wait, handling the window's events, until the performance is over.
    // The poll also ends the wait should the player's thread end without
    // its last report.
    {
        // The local loop keeps this call waiting while the window goes on painting. playLoop_
        // points to it only during the wait, so the last report and AbortPlaying can end it
        // without reaching a loop that no longer exists.
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
            if (!player_->running()) loop.quit();
        });
        poll.start(100);
        playLoop_ = &loop;
        // A performance may be over already; the test then skips the loop, which would otherwise
        // run until a queued report or the 100 ms poll ended it.
        if (player_->running()) loop.exec();
        playLoop_ = nullptr;
    }
    player_->Wait();  // the output is closed by now
    // Read only after Wait, when the player's thread has finished.
    const PlayOutcome outcome = player_->outcome();
    engine_.reset();
    output_.reset();

    // Finishing: the hint line cleared, the time taken shown.
    ui_.SetHintLine("");
    lblTimeElapsed_->setText(FromLatin1(ElapsedTimeText(outcome.elapsedSeconds)));
    SetPlayingState(false);
    // SetPlayingState has mirrored without touching the focus; this call puts it back where the
    // model wants it.
    Mirror();
    // closing_ is set when the window was closed during the performance, and no error box should
    // come up then.
    if (outcome.failed && !closing_) ShowError(ui_, EIO);
}

void frmKLX::PlaySuppress() { SelectPlayTracks(true); }
void frmKLX::PlayReinstate() { SelectPlayTracks(false); }

// Shared by Suppress and Reinstate, which differ in the caption and the function applied. Unlike
// in FileRecalc, the selection is stored in piece_ even when it is empty.
void frmKLX::SelectPlayTracks(bool suppress) {
    if (!piece_.titleOpen) {
        ShowMessage(ui_, kNoFileOpenText, kNoFileOpenTitle, MsgIcon::Exclamation);
        return;
    }
    piece_.currentOperation = suppress ? "mnuPlySuppress" : "mnuPlyReinstate";
    frmTrackSel dialog(this);
    dialog.SetCaption(QString::fromLatin1(suppress ? kSuppressCaption : kReinstateCaption));
    dialog.SetNumberOfTracks(piece_.settings.numberOfTracks);
    PlaceWindow(&dialog, profile_, shell_.programName);
    dialog.exec();
    const TrackSelectionRecord selection = dialog.record();
    piece_.trackSelection = selection.trackSelection;
    // A selection without any track changes nothing.
    if (suppress)
        Suppress(piece_, selection.trackSelection);
    else
        Reinstate(piece_, selection.trackSelection);
    dialog.SetCaption(QString::fromLatin1(kTrackSelectionCaption));
}

// PlayMusic reads the output's name from the profile at each start, so a new choice counts from
// the next performance on.
void frmKLX::MiscSelectOutput() {
    piece_.currentOperation = "mnuMiscMidiMapper";
    frmSelectOutput dialog(profile_, ui_, this);
    PlaceWindow(&dialog, profile_, shell_.programName);
    dialog.exec();
}

// Needs no open title, unlike PlayMusic, and does not touch player_ or the playing state.
void frmKLX::MiscPlayMid() {
    piece_.currentOperation = "mnuPlayMid";
    // Without an open title the player starts without a file.
    PlayMidFile(profile_, piece_.titleOpen ? piece_.settingsPath : std::string(), ui_);
}

}  // namespace keyloom::ui
