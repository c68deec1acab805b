#pragma once
// The Play dialog: the locations a performance starts and ends at. OK runs
// the range check of the playback core (the same one `klx play --start/--end`
// uses); a location that a track lacks shows its message and keeps the
// dialog open. When OK passes, the piece's playEnd and playPosition are set
// for the performance and the result is "okay"; Cancel (or Esc) leaves an
// empty result and the piece unchanged.
//
// Use (UI thread):
//     frmStartEnd dlg(piece, ui, window);
//     PlaceWindow(&dlg, profile, programName);
//     dlg.exec();
//     if (dlg.record().dialogResult == "okay") ... play from the positions set
#include <QDialog>
#include <string>

#include "playback/PlayRange.h"

class QLineEdit;
class QPushButton;

namespace keyloom {
struct Piece;
class UiPort;
}  // namespace keyloom

namespace keyloom::ui {

// What the dialog leaves for its caller.
struct StartEndRecord {
    PlayRange range;           // the locations confirmed (0: first event / every track's end)
    std::string dialogResult;  // "okay" on OK, "" on Cancel
};

class frmStartEnd : public QDialog {
    Q_OBJECT
public:
    // `piece` (its performance copy prepared for playing) and `ui` (where the
    // refusal messages go) outlive the dialog.
    frmStartEnd(Piece& piece, UiPort& ui, QWidget* parent = nullptr);

    // Every time the dialog is shown both fields are empty, the focus is on
    // Start and the result is empty.
    void Reset();
    const StartEndRecord& record() const { return record_; }

    QLineEdit* txtStart() const { return txtStart_; }
    QLineEdit* txtEnd() const { return txtEnd_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OkClicked();

    Piece& piece_;
    UiPort& ui_;
    QLineEdit* txtStart_;
    QLineEdit* txtEnd_;
    QPushButton* ok_;
    QPushButton* cancel_;
    StartEndRecord record_;
};

}  // namespace keyloom::ui
