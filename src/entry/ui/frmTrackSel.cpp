/*
 * Keeps a selection text in step with a column of check boxes, so the caller reads a finished
 * record once the dialog closes. Each toggle edits the text at once: "All" rewrites every
 * character, a single track rewrites its own. OK therefore only sets the result, and the boxes are
 * not read again. Showing the dialog resets boxes and text, so ticks set beforehand are lost.
 */
#include "entry/ui/frmTrackSel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "shell/ui/ScreenScaling.h"

namespace keyloom::ui {

frmTrackSel::frmTrackSel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmTrackSel"));
    setWindowTitle(QStringLiteral("Tracks"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    // One column of boxes, 240 twips apart, the buttons beside them.
    for (int i = 0; i <= 16; ++i) {
        auto* box = new QCheckBox(i == 0 ? QStringLiteral("All") : QStringLiteral("Track %1").arg(i), this);
        box->setObjectName(QStringLiteral("chkTrack%1").arg(i));
        // Track 16 starts at 120 + 240 * 16 = 3960 twips and ends at 4200, inside the height of
        // 4440.
        box->setGeometry(TwRect(240, 120 + 240 * i, 1335, 240));
        box->installEventFilter(this);
        boxes_[static_cast<size_t>(i)] = box;
        if (i == 0)
            connect(box, &QCheckBox::toggled, this, [this](bool on) { AllToggled(on); });
        else
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { TrackToggled(i, on); });
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("btnSelTrkOK"));
    ok_->setGeometry(TwRect(1800, 240, 1095, 375));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnSelTrkCancel"));
    cancel_->setGeometry(TwRect(1800, 720, 1095, 375));
    cancel_->setAutoDefault(false);
    cancel_->installEventFilter(this);
    ok_->installEventFilter(this);
    setFixedSize(Tw(3120), Tw(4440));

    connect(ok_, &QPushButton::clicked, this, [this] {
        // Set before accept() closes the dialog, so a caller waiting on it finds the result in
        // place.
        record_.dialogResult = "okay";
        accept();
    });
    // Esc and the Cancel button: the text is all "0", the result empty.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] {
        SetAll('0');
        record_.dialogResult.clear();
    });
    Reset();
}

void frmTrackSel::SetNumberOfTracks(int numberOfTracks) {
    // The clamp keeps the text between 1 and 16 characters long, which TrackToggled relies on for
    // its index.
    numberOfTracks_ = std::clamp(numberOfTracks, 1, 16);
    Reset();
}

void frmTrackSel::SetAll(char c) { record_.trackSelection.assign(static_cast<size_t>(numberOfTracks_), c); }

void frmTrackSel::Reset() {
    for (QCheckBox* box : boxes_) {
        // With signals blocked, unticking does not run the toggle handlers; the text is rewritten
        // once, after the loop.
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    SetAll('0');
    record_.dialogResult.clear();
}

void frmTrackSel::showEvent(QShowEvent* event) {
    Reset();
    boxes_[0]->setFocus();
    QDialog::showEvent(event);
}

void frmTrackSel::AllToggled(bool checked) { SetAll(checked ? '1' : '0'); }

void frmTrackSel::TrackToggled(int track, bool checked) {
    if (track > numberOfTracks_) return;  // no effect, not even on "All"
    // This must come before the write below, because unticking "All" runs AllToggled at once. With
    // 4 tracks and "1111", ticking Track 2 gives "0000" here and then "0100"; in the other order
    // the new "1" would be wiped.
    if (checked && boxes_[0]->isChecked()) boxes_[0]->setChecked(false);  // clears the whole text
    record_.trackSelection[static_cast<size_t>(track - 1)] = checked ? '1' : '0';
}

bool frmTrackSel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up && !(key->modifiers() & Qt::ShiftModifier)) {
            // Plain Up steps back to the previous control, and returning true keeps the focused
            // box or button from also handling the key.
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace keyloom::ui
