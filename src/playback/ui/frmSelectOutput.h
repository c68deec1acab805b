#pragma once
// Miscellaneous, "Select &Output...": the window in which the user chooses
// the MIDI output that playing opens. It lists the built-in synthesizer
// (with the SoundFont it uses) and the ALSA sequencer ports there are, with
// the profile's present choice selected; OK keeps the choice in the profile
// (section "KLX", key "Output"); Test plays a short scale on the selected
// output, so the user hears whether it reaches the instrument.
//
// Use (UI thread):
//     frmSelectOutput dlg(profile, ui, window);
//     PlaceWindow(&dlg, profile, programName);
//     dlg.exec();
//     dlg.record().dialogResult == "okay": dlg.record().output was saved
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QTimer;

namespace keyloom {
class MidiOutput;
class Player;
class Profile;
class TickEngine;
class UiPort;
}  // namespace keyloom

namespace keyloom::ui {

inline constexpr const char* kSelectOutputCaption = "Select Output";

struct SelectOutputRecord {
    std::string output;        // the output name chosen ("synth", "alsa:PORT", ...)
    std::string dialogResult;  // "okay" on OK (the choice is in the profile), "" on Cancel
};

class frmSelectOutput : public QDialog {
    Q_OBJECT
public:
    // `profile` and `ui` (messages of a failed open or write) outlive the window.
    frmSelectOutput(Profile& profile, UiPort& ui, QWidget* parent = nullptr);
    // A scale still playing is ended first.
    ~frmSelectOutput() override;

    // Lists the outputs anew and selects the profile's choice; done every
    // time the window is shown. A choice that is not among the outputs now
    // (an ALSA port unplugged, a log file) is listed as well, so OK keeps it.
    void Reset();
    // The entries as listed: output names, in order.
    std::vector<std::string> listedOutputs() const;
    // The output name of the selected entry; "" when none is selected.
    std::string selectedOutput() const;
    // True while the test scale plays.
    bool testing() const;

    const SelectOutputRecord& record() const { return record_; }
    QListWidget* lstOutputs() const { return list_; }

    // The text an output is listed with.
    static std::string EntryText(const std::string& output, const std::string& soundFont);

signals:
    // The test scale has ended (its output is closed again).
    void testFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void OkClicked();
    void TestClicked();
    void TestPoll();
    void StopTest();

    Profile& profile_;
    UiPort& ui_;
    QListWidget* list_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* test_;
    QTimer* poll_;
    SelectOutputRecord record_;

    // The test scale: the output, the engine and the player that plays it.
    std::unique_ptr<MidiOutput> output_;
    std::unique_ptr<TickEngine> engine_;
    std::unique_ptr<Player> player_;
    std::atomic<bool> stopRequest_{false};
};

}  // namespace keyloom::ui
