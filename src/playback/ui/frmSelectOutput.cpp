/*
 * Lets the user pick a MIDI output, saves the choice and can play a test scale on it. Reset fills
 * the list, storing the plain output name under Qt::UserRole beside the text shown; OK and Test
 * read that stored name back. A test hands an engine and an opened output to a Player, which works
 * on its own thread while a timer on the UI thread watches for its end. The end of a scale, the
 * closing of the window and the destructor share StopTest, which waits for the player before it
 * frees what the player uses.
 */
#include "playback/ui/frmSelectOutput.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "playback/MidiOutput.h"
#include "playback/Player.h"
#include "playback/TestScale.h"
#include "playback/TickEngine.h"
#include "shell/Profile.h"
#include "shell/Shell.h"
#include "shell/UiPort.h"
#include "shell/ui/QtUi.h"
#include "shell/ui/ScreenScaling.h"

namespace keyloom::ui {

namespace {

constexpr const char* kLogPattern = "log:FILE";  // the listing's pattern, not an output
constexpr int kTestPollMilliseconds = 50;

// rfind with start position 0 can match only at index 0, so the rest of the string is not
// searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// An empty name counts as the synthesizer, just like "synth". A name with no known prefix is shown
// unchanged.
std::string frmSelectOutput::EntryText(const std::string& output, const std::string& soundFont) {
    if (output.empty() || output == "synth")
        return soundFont.empty() ? "Built-in synthesizer (no SoundFont found)"
                                 : "Built-in synthesizer (SoundFont " + soundFont + ")";
    // substr cuts off the prefix by its length, 5 here and 4 for "log:", so "log:a.txt" is listed
    // as "Log file a.txt".
    if (StartsWith(output, "alsa:")) return "ALSA port " + output.substr(5);
    if (StartsWith(output, "log:")) return "Log file " + output.substr(4);
    return output;
}

frmSelectOutput::frmSelectOutput(Profile& profile, UiPort& ui, QWidget* parent)
    : QDialog(parent), profile_(profile), ui_(ui) {
    setObjectName(QStringLiteral("frmSelectOutput"));
    setWindowTitle(QString::fromLatin1(kSelectOutputCaption));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("&MIDI output for playing"), this);
    label->setObjectName(QStringLiteral("lblOutputs"));
    label->setGeometry(TwRect(240, 180, 5400, 270));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstOutputs"));
    list_->setGeometry(TwRect(240, 480, 5400, 2400));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(list_);

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setGeometry(TwRect(5880, 480, 1095, 375));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setGeometry(TwRect(5880, 960, 1095, 375));
    test_ = new QPushButton(QStringLiteral("&Test"), this);
    test_->setObjectName(QStringLiteral("btnTest"));
    test_->setGeometry(TwRect(5880, 1680, 1095, 375));
    setFixedSize(Tw(7215), Tw(3120));

    poll_ = new QTimer(this);
    poll_->setInterval(kTestPollMilliseconds);

    connect(ok_, &QPushButton::clicked, this, &frmSelectOutput::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(test_, &QPushButton::clicked, this, &frmSelectOutput::TestClicked);
    connect(list_, &QListWidget::itemDoubleClicked, this, &frmSelectOutput::OkClicked);
    connect(poll_, &QTimer::timeout, this, &frmSelectOutput::TestPoll);
    Reset();
}

// Members are destroyed in reverse order, stopRequest_ before player_, so the player has to be
// finished before that begins.
frmSelectOutput::~frmSelectOutput() { StopTest(); }

void frmSelectOutput::Reset() {
    record_ = SelectOutputRecord{};
    const std::string soundFont = FindSoundFont(profile_);
    std::vector<std::string> names;
    for (const std::string& name : ListMidiOutputs())
        if (name != kLogPattern) names.push_back(name);
    const std::string current = DefaultOutputName(profile_);
    // Without this a saved choice missing from the listing would leave nothing selected, and OK
    // would do nothing.
    if (std::find(names.begin(), names.end(), current) == names.end()) names.push_back(current);

    list_->clear();
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(FromLatin1(EntryText(name, soundFont)), list_);
        // The visible text can't be turned back into an output name, so the name travels with the
        // entry.
        item->setData(Qt::UserRole, FromLatin1(name));
        if (name == current) list_->setCurrentItem(item);
    }
}

std::vector<std::string> frmSelectOutput::listedOutputs() const {
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i) names.push_back(ToLatin1(list_->item(i)->data(Qt::UserRole).toString()));
    return names;
}

std::string frmSelectOutput::selectedOutput() const {
    const QListWidgetItem* item = list_->currentItem();
    // A list can have a current item that is not selected, so both are checked before the name
    // counts as chosen.
    if (!item || !item->isSelected()) return {};
    return ToLatin1(item->data(Qt::UserRole).toString());
}

// player_ is kept after the first test, so the pointer alone tells nothing; the timer is active
// only from a successful start until StopTest.
bool frmSelectOutput::testing() const { return player_ && poll_->isActive(); }

void frmSelectOutput::showEvent(QShowEvent* event) {
    Reset();
    QDialog::showEvent(event);
    list_->setFocus();
}

void frmSelectOutput::OkClicked() {
    const std::string output = selectedOutput();
    if (output.empty()) return;  // nothing chosen: the window stays open
    // The profile is written before record_ is filled, so "okay" implies a saved choice. After a
    // failed write the window stays open for another try.
    if (auto written = WriteProfile(profile_, "KLX", "Output", output); !written) {
        ShowError(ui_, written.error());
        return;
    }
    record_.output = output;
    record_.dialogResult = "okay";
    accept();
}

void frmSelectOutput::TestClicked() {
    if (testing()) return;
    const std::string name = selectedOutput();
    if (name.empty()) return;
    // The output is opened as playing opens it, failure message included.
    output_ = MakeMidiOutput(name, FindSoundFont(profile_));
    if (!OpenMidiOutput(*output_, profile_, ui_)) {
        output_.reset();
        return;
    }
    // An engine runs through its steps once and then gives only End, so each test gets a new one,
    // while the Player is reused.
    engine_ = std::make_unique<TickEngine>(TestScaleInput());
    if (!player_) player_ = std::make_unique<Player>();
    if (!player_->Start(*engine_, *output_, stopRequest_, {})) {
        output_.reset();
        engine_.reset();
        return;
    }
    test_->setEnabled(false);
    poll_->start();
}

// Runs every 50 ms during a test. The signal comes after StopTest, so a receiver finds testing()
// false and may start another test at once.
void frmSelectOutput::TestPoll() {
    if (player_ && player_->running()) return;
    StopTest();
    emit testFinished();
}

// Also runs when no test is under way: player_ may be null, and the resets then do nothing. The
// timer stops first, so a test cut short here does not emit testFinished.
void frmSelectOutput::StopTest() {
    poll_->stop();
    if (player_) {
        if (player_->running()) player_->Abort();
        player_->Wait();  // the player closes the output on its own thread
    }
    // The player's thread uses both objects, so they may go only after Wait has returned.
    engine_.reset();
    output_.reset();
    test_->setEnabled(true);
}

// accept() and reject() both end here, so each way of closing stops the scale before the dialog is
// hidden. Any result but Accepted also empties the record.
void frmSelectOutput::done(int result) {
    if (result != QDialog::Accepted) record_ = SelectOutputRecord{};
    StopTest();
    QDialog::done(result);
}

}  // namespace keyloom::ui
