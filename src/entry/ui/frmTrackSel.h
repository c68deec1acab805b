#pragma once
// The track selection dialog: which tracks an operation works on. It leaves
// a selection text with one character per track in use, "1" for a selected
// track and "0" otherwise, and the dialog result ("okay" on OK, empty on
// Cancel). Used by Recalc, the editing operations and Suppress/Reinstate.
#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QPushButton;

namespace keyloom::ui {

// What the dialog leaves for its caller.
struct TrackSelectionRecord {
    std::string trackSelection;  // one "1"/"0" per track in use
    std::string dialogResult;    // "okay" on OK, "" on Cancel
    // Callers treat a text without any "1" as an empty selection and stop.
    bool AnySelected() const { return trackSelection.find('1') != std::string::npos; }
};

class frmTrackSel : public QDialog {
    Q_OBJECT
public:
    explicit frmTrackSel(QWidget* parent = nullptr);

    // The number of tracks in use (1 to 16); boxes beyond it have no effect.
    void SetNumberOfTracks(int numberOfTracks);
    // "Tracks" normally; "Suppress" or "Reinstate" for the Play menu.
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Every time the dialog is shown all boxes are cleared and the text is all "0".
    void Reset();
    const TrackSelectionRecord& record() const { return record_; }

    // chkTrack(0) is "All", chkTrack(1) to chkTrack(16) the single tracks.
    QCheckBox* chkTrack(int index) const { return boxes_.at(static_cast<size_t>(index)); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AllToggled(bool checked);
    void TrackToggled(int track, bool checked);
    void SetAll(char c);

    std::array<QCheckBox*, 17> boxes_{};
    QPushButton* ok_;
    QPushButton* cancel_;
    int numberOfTracks_ = 16;
    TrackSelectionRecord record_;
};

}  // namespace keyloom::ui
