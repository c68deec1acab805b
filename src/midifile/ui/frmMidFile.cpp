/*
 * Shows the export options in a modal window and hands back the edited texts with the button that
 * closed it. ShowMidFileDialog fills the window through SetOptions, runs it, then reads options()
 * and button(). Each way of closing sets button_ before the dialog ends, because the result of
 * exec() can't tell Cancel from Abort. The number checks and the spin arithmetic stay in the
 * options record, and the window only moves the focus by their outcome. An event filter on the
 * fields and buttons handles Enter, Up and the selection of a field's text.
 */
#include "midifile/ui/frmMidFile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include "shell/Profile.h"
#include "shell/ui/FormParts.h"
#include "shell/ui/QtUi.h"
#include "shell/ui/ScreenScaling.h"

namespace keyloom::ui {

namespace {

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* button = AddControl<QPushButton>(parent, name, geometry);
    button->setText(QString::fromLatin1(caption));
    return button;
}

QToolButton* AddArrow(QWidget* parent, const char* name, Qt::ArrowType arrow, QRect geometry) {
    auto* button = AddControl<QToolButton>(parent, name, geometry);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);           // held down, it keeps stepping, as a spin button does
    button->setFocusPolicy(Qt::NoFocus);   // the arrows are not fields
    return button;
}

}  // namespace

frmMidFile::frmMidFile(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMidFile"));
    setWindowTitle(QString::fromLatin1(kMidFileCaption));
    setModal(true);

    // The captions start a little further left than designed, so that the
    // longest, "Reverb Depth (0-127)", fits before its field in this
    // system's fonts.
    AddLabel(this, "lblMidTempo", "Adjust Tempo", TwRect(120, 270, 1980, 300));
    txtMidTempo_ = AddControl<QLineEdit>(this, "txtMidTempo", TwRect(2160, 240, 900, 345));
    // The spin control: a pair of arrows beside the field, "faster" up, "slower" down.
    auto* spin = new QWidget(this);
    spin->setObjectName(QStringLiteral("spnMidTempo"));
    spin->setGeometry(TwRect(3090, 180, 270, 450));
    // The arrows are placed relative to the small container, each taking half of its height of
    // 450.
    spinUp_ = AddArrow(spin, "spnMidTempoUp", Qt::UpArrow, TwRect(0, 0, 270, 225));
    spinDown_ = AddArrow(spin, "spnMidTempoDown", Qt::DownArrow, TwRect(0, 225, 270, 225));
    AddLabel(this, "lblFaster", "faster", TwRect(3420, 165, 900, 240));
    AddLabel(this, "lblSlower", "slower", TwRect(3420, 405, 900, 240));

    AddLabel(this, "lblPatch", "Patch (1-128)", TwRect(120, 870, 1980, 300));
    txtPatch_ = AddControl<QLineEdit>(this, "txtPatch", TwRect(2160, 840, 900, 345));
    AddLabel(this, "lblReverb", "Reverb Depth (0-127)", TwRect(120, 1350, 1980, 300));
    txtReverb_ = AddControl<QLineEdit>(this, "txtReverb", TwRect(2160, 1320, 900, 345));
    AddLabel(this, "lblVolume", "Volume (0-127)", TwRect(120, 1830, 1980, 300));
    txtVolume_ = AddControl<QLineEdit>(this, "txtVolume", TwRect(2160, 1800, 900, 345));
    AddLabel(this, "lblCopyright", "Copyright", TwRect(120, 2310, 1980, 300));
    txtCopyright_ = AddControl<QLineEdit>(this, "txtCopyright", TwRect(2160, 2280, 3600, 345));
    txtCopyright_->setMaxLength(kMaxCopyrightLength);
    AddLabel(this, "lblTitle", "Title and General Description", TwRect(120, 2760, 5640, 270));
    txtTitle_ = new QPlainTextEdit(this);
    txtTitle_->setObjectName(QStringLiteral("txtTitle"));
    txtTitle_->setGeometry(TwRect(120, 3060, 5640, 900));
    // Without this, Tab would be typed into the description instead of leaving it.
    txtTitle_->setTabChangesFocus(true);
    txtTitle_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    ok_ = AddButton(this, "btnOK", "&OK", TwRect(4560, 240, 1095, 375));
    cancel_ = AddButton(this, "btnCancel", "&Cancel", TwRect(4560, 720, 1095, 375));
    abort_ = AddButton(this, "btnAbort", "&Abort", TwRect(4560, 1200, 1095, 375));
    setFixedSize(Tw(6000), Tw(4200));

    // One list gives both the tab order and the widgets whose events are filtered. A new field
    // must be added here to get the Enter and Up handling. The arrows are left out because they
    // take no focus.
    QWidget* order[] = {txtMidTempo_, txtPatch_, txtReverb_, txtVolume_, txtCopyright_, txtTitle_, ok_, cancel_, abort_};
    for (size_t i = 0; i < std::size(order); ++i) {
        order[i]->installEventFilter(this);
        if (i > 0) setTabOrder(order[i - 1], order[i]);
    }

    connect(spinUp_, &QToolButton::clicked, this, [this] { Spin(1); });
    connect(spinDown_, &QToolButton::clicked, this, [this] { Spin(-1); });
    connect(ok_, &QPushButton::clicked, this, &frmMidFile::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        button_ = MidFileButton::Cancel;
        // Calls the base class directly: this class's own reject() would overwrite button_ with
        // Abort.
        QDialog::reject();
    });
    connect(abort_, &QPushButton::clicked, this, [this] {
        button_ = MidFileButton::Abort;
        QDialog::reject();
    });
}

void frmMidFile::SetOptions(const MidFileOptions& o) {
    txtMidTempo_->setText(FromLatin1(o.txtMidTempo));
    txtPatch_->setText(FromLatin1(o.txtPatch));
    txtReverb_->setText(FromLatin1(o.txtReverb));
    txtVolume_->setText(FromLatin1(o.txtVolume));
    txtCopyright_->setText(FromLatin1(o.txtCopyright));
    txtTitle_->setPlainText(FromLatin1(o.txtTitle));
    // Resets the choice, so a window filled again doesn't report the button of an earlier run.
    button_ = MidFileButton::Abort;
}

MidFileOptions frmMidFile::options() const {
    MidFileOptions o;
    o.txtMidTempo = ToLatin1(txtMidTempo_->text());
    o.txtPatch = ToLatin1(txtPatch_->text());
    o.txtReverb = ToLatin1(txtReverb_->text());
    o.txtVolume = ToLatin1(txtVolume_->text());
    o.txtCopyright = ToLatin1(txtCopyright_->text());
    o.txtTitle = ToLatin1(txtTitle_->toPlainText());
    return o;
}

void frmMidFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Taking the focus here also passes through eventFilter, which selects the tempo text, so
    // typing replaces it.
    txtMidTempo_->setFocus();
}

// Goes through the options record so that the arrows read the number as OK does. Only the tempo
// field is written back, and text without a finite value stays as typed.
void frmMidFile::Spin(int step) {
    MidFileOptions o = options();
    SpinMidTempo(o, step);
    txtMidTempo_->setText(FromLatin1(o.txtMidTempo));
}

QWidget* frmMidFile::FieldWidget(MidFileField field) const {
    switch (field) {
        case MidFileField::Patch: return txtPatch_;
        case MidFileField::Reverb: return txtReverb_;
        case MidFileField::Volume: return txtVolume_;
        case MidFileField::MidTempo: return txtMidTempo_;
    }
    // Reached only for a value outside the enumeration; it gives the function a result on every
    // path.
    return txtMidTempo_;
}

// The check runs on the texts as they stand now. On refusal button_ is left alone, so closing the
// window afterwards still counts as Abort.
void frmMidFile::OkClicked() {
    // A refused field takes the focus and the dialog stays open, without a message.
    if (const auto refused = CheckMidFileOptions(options())) {
        FieldWidget(*refused)->setFocus();
        return;
    }
    // Set before accept(), since the caller reads the button once exec() returns.
    button_ = MidFileButton::Ok;
    accept();
}

// Qt calls this virtual slot when the user closes a visible dialog by its frame. The Cancel and
// Abort buttons bypass it and set button_ themselves.
void frmMidFile::reject() {
    // Reached by closing the window: nothing is to be written.
    button_ = MidFileButton::Abort;
    QDialog::reject();
}

void frmMidFile::keyPressEvent(QKeyEvent* event) {
    // The dialog has no cancel key: Esc neither cancels nor aborts.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Esc with reject(), which here means Abort. Accepting the event also
        // keeps it from passing on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true swallows the event, so the watched widget never sees it; the other events go on
// through the base class.
bool frmMidFile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for a zero timer because a mouse click gives the focus first and
        // then places the cursor, which would clear a selection made at once. The field is the
        // timer's context object, so nothing runs if it is destroyed meanwhile.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, [field] { field->selectAll(); });
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            QTimer::singleShot(0, text, [text] { text->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is taken over only on text fields; on a button it is left to Qt's own handling.
        const bool onField = qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched);
        // Enter moves on from a field and never reaches it as a character;
        // Up arrow goes back (in the description only from its first line).
        if (onField && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Follows the tab order set in the constructor: from the description, Enter leads to
            // OK.
            focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Up && key->modifiers() == Qt::NoModifier) {
            if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
                // textCursor() returns a copy, so the move only tests whether a line lies above.
                // If one does, the event goes on and the editor moves the real cursor. On
                // single-line fields and buttons, Up goes straight back.
                QTextCursor above = text->textCursor();
                if (above.movePosition(QTextCursor::Up)) return QDialog::eventFilter(watched, event);
            }
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

MidFileButton ShowMidFileDialog(QWidget* parent, const Profile& profile, const std::string& programName,
                                MidFileOptions& options) {
    frmMidFile dlg(parent);
    dlg.SetOptions(options);
    PlaceWindow(&dlg, profile, programName);
    dlg.exec();
    // The texts are copied back after Cancel and Abort too, so the caller must go by the returned
    // button.
    options = dlg.options();
    return dlg.button();
}

MidFileDialog MakeMidFileDialog(QWidget* parent, const Profile& profile, std::string programName) {
    // The program name is moved into the function, while the profile is held by reference and the
    // parent by pointer.
    return [parent, &profile, programName = std::move(programName)](MidFileOptions& options) {
        return ShowMidFileDialog(parent, profile, programName, options);
    };
}

}  // namespace keyloom::ui
