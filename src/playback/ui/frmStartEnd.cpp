/*
 * Asks for the start and end of a performance and passes the typed text to ConfirmPlayRange, which
 * decides whether the range is accepted. The dialog itself only moves the focus after a refusal,
 * or records the range and closes. Showing it goes through Reset, so one instance can be used
 * repeatedly without old input or an old result. An event filter on the four controls adds
 * selection on focus and backward movement with the Up arrow.
 */
#include "playback/ui/frmStartEnd.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "model/Piece.h"
#include "shell/UiPort.h"
#include "shell/ui/FormParts.h"
#include "shell/ui/QtUi.h"
#include "shell/ui/ScreenScaling.h"

namespace keyloom::ui {

frmStartEnd::frmStartEnd(Piece& piece, UiPort& ui, QWidget* parent) : QDialog(parent), piece_(piece), ui_(ui) {
    setObjectName(QStringLiteral("frmStartEnd"));
    setWindowTitle(QStringLiteral("Play"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    AddLabel(this, "lblStart", "Start at Location", TwRect(240, 240, 1800, 300));
    txtStart_ = new QLineEdit(this);
    txtStart_->setObjectName(QStringLiteral("txtStart"));
    txtStart_->setGeometry(TwRect(2160, 200, 735, 345));
    AddLabel(this, "lblEnd", "End at Location", TwRect(240, 720, 1800, 300));
    txtEnd_ = new QLineEdit(this);
    txtEnd_->setObjectName(QStringLiteral("txtEnd"));
    txtEnd_->setGeometry(TwRect(2160, 680, 735, 345));
    AddLabel(this, "lblExplain1", "Just press or click OK for the whole piece", TwRect(240, 1260, 4440, 270));
    AddLabel(this, "lblExplain2", "Use TAB or mouse to select  'End at'", TwRect(240, 1530, 4440, 270));

    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setGeometry(TwRect(3240, 180, 1095, 375));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setGeometry(TwRect(3240, 660, 1095, 375));
    setFixedSize(Tw(4680), Tw(2040));

    // Focus events go to the control concerned and not to its parent, so the dialog has to filter
    // each control to see them.
    for (QWidget* w : {static_cast<QWidget*>(txtStart_), static_cast<QWidget*>(txtEnd_),
                       static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        w->installEventFilter(this);
    // These calls chain Start, End, OK and Cancel; the Up arrow walks the same chain backwards,
    // for example from OK to End.
    setTabOrder(txtStart_, txtEnd_);
    setTabOrder(txtEnd_, ok_);
    setTabOrder(ok_, cancel_);

    connect(ok_, &QPushButton::clicked, this, &frmStartEnd::OkClicked);
    // Esc and Cancel: an empty result, nothing changed.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { record_.dialogResult.clear(); });
    Reset();
}

void frmStartEnd::Reset() {
    txtStart_->clear();
    txtEnd_->clear();
    record_ = StartEndRecord{};
}

void frmStartEnd::showEvent(QShowEvent* event) {
    Reset();
    QDialog::showEvent(event);
    txtStart_->setFocus();
}

void frmStartEnd::OkClicked() {
    // The text is passed on unparsed, empty fields included, so what counts as a valid location is
    // decided in one place.
    const PlayRangeCheck check = ConfirmPlayRange(piece_, ui_, ToLatin1(txtStart_->text()), ToLatin1(txtEnd_->text()));
    if (!check.accepted) {
        // The refused field takes the focus again; an End below Start does nothing.
        if (check.field == PlayRangeField::Start) txtStart_->setFocus();
        if (check.field == PlayRangeField::End) txtEnd_->setFocus();
        return;
    }
    // The range is stored only once accepted, so a refused attempt leaves the record as Reset made
    // it.
    record_.range = check.range;
    record_.dialogResult = "okay";
    accept();
}

bool frmStartEnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The cast gives null for the buttons, so only text fields are selected. The selection
        // waits for the next turn of the event loop, because a mouse press that brings the focus
        // is handled after FocusIn and would clear it. With the field as context, the call is
        // dropped if the field is destroyed first.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        // Up arrow goes to the previous control; Enter is the OK button's.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Up with a modifier such as Shift is left to the control. Returning true keeps the
        // handled key from reaching it as well.
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace keyloom::ui
