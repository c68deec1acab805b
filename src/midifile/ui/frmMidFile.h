#pragma once
// The options dialog of the export, "Create .Mid File": Adjust Tempo with
// its spin control, Patch, Reverb Depth, Volume, Copyright and the Title and
// General Description. The window only mirrors the texts of the export's
// options record (midifile/MidFileOptions.h) and asks that record's checks;
// the export itself takes the record and the button afterwards.
//
// Use (UI thread), through the export command:
//     MakeMidFile(piece, ui, MakeMidFileDialog(window, profile, programName));
// or directly:
//     frmMidFile dlg(window);
//     dlg.SetOptions(MidFileOptionsFor(settings, piece.settings.description));
//     dlg.exec();
//     dlg.button(), dlg.options(), dlg.dialogResult() ("abort" or "")
#include <QDialog>
#include <string>

#include "midifile/MidExport.h"
#include "midifile/MidFileOptions.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace keyloom {
class Profile;
}

namespace keyloom::ui {

class frmMidFile : public QDialog {
    Q_OBJECT
public:
    explicit frmMidFile(QWidget* parent = nullptr);

    // Fills the fields (texts in Latin-1); the focus goes to Adjust Tempo.
    void SetOptions(const MidFileOptions& options);
    // The fields as they stand, in Latin-1.
    MidFileOptions options() const;
    // The button that closed the dialog. Closing the window by its frame
    // counts as Abort (nothing is written); Esc does nothing.
    MidFileButton button() const { return button_; }
    // "abort" for Abort, else empty.
    std::string dialogResult() const { return MidFileDialogResult(button_); }

    QLineEdit* txtMidTempo() const { return txtMidTempo_; }
    QToolButton* spnMidTempoUp() const { return spinUp_; }
    QToolButton* spnMidTempoDown() const { return spinDown_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Spin(int step);
    void OkClicked();
    QWidget* FieldWidget(MidFileField field) const;

    QLineEdit* txtMidTempo_;
    QToolButton* spinUp_;
    QToolButton* spinDown_;
    QLineEdit* txtPatch_;
    QLineEdit* txtReverb_;
    QLineEdit* txtVolume_;
    QLineEdit* txtCopyright_;
    QPlainTextEdit* txtTitle_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* abort_;
    MidFileButton button_ = MidFileButton::Abort;
};

// Shows frmMidFile modally over `parent`, placed as every window is (centred,
// scaled by the program's screen-scaling choice), with `options` filled; on
// return `options` holds the fields as typed and the button is given.
MidFileButton ShowMidFileDialog(QWidget* parent, const Profile& profile, const std::string& programName,
                                MidFileOptions& options);

// The same as the dialog callback of MakeMidFile. `parent` and `profile`
// must outlive the returned function.
MidFileDialog MakeMidFileDialog(QWidget* parent, const Profile& profile, std::string programName);

}  // namespace keyloom::ui
