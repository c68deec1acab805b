/*
 * Implements the user interface port with Qt dialogs, the application's override cursor and
 * callbacks. Core text arrives as Latin-1 bytes and is converted on the way in and out, while file
 * paths go through the system's file name encoding instead. Message, input and file dialogs block
 * until answered and turn the result into the port's own types. Hint, key, counter, caption and
 * title texts are forwarded to whichever callbacks are set. The busy flag mirrors the one wait
 * cursor this object has pushed, so pushes and pops have to stay paired.
 */
#include "shell/ui/QtUi.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "shell/Shell.h"

namespace keyloom::ui {

QString FromLatin1(const std::string& text) {
    // The length is passed explicitly, so an embedded NUL does not cut the text short.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToLatin1(const QString& text) {
    // Latin-1 holds only code points up to 255; characters beyond that do not survive the
    // conversion.
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QString MessageText(const std::string& text) {
    QString s = FromLatin1(text);
    // The pair must be replaced first, or each "\r\n" would turn into two line breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString BoxTitle(const std::string& title) {
    return title.empty() ? QString::fromLatin1(kProgramTitle) : FromLatin1(title);
}

// Turns "description|patterns" pairs into Qt's "name (patterns)" form. "Midi Files
// (*.PLY)|*.PLY|All Files (*.*)|*.*" gives "Midi Files (*.PLY *.ply)" and "All Files (*)".
QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = FromLatin1(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in twos; a last description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The description may already name its patterns: "Midi Files (*.PLY)".
        const qsizetype paren = name.indexOf(QLatin1Char('('));
        // The old parenthesis is cut off because Qt reads the patterns from it, and a new one is
        // added below.
        if (paren >= 0) name = name.left(paren).trimmed();
        QStringList patterns;
        for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = raw.trimmed();
            if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
                // As a Qt wildcard "*.*" demands a dot in the name, so "*" is used to include
                // files without an extension.
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << p;
            // File names on Linux are case-sensitive, so both cases are added: "*.Ply" yields
            // "*.Ply", "*.ply" and "*.PLY".
            if (p.toLower() != p) patterns << p.toLower();
            if (p.toUpper() != p) patterns << p.toUpper();
        }
        // A filter such as "*.PLY;*.ply" would otherwise list both forms twice.
        patterns.removeDuplicates();
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (out.isEmpty()) out << QStringLiteral("All Files (*)");
    return out;
}

QtUi::~QtUi() {
    // The override cursor belongs to the application and would outlast this object, so one still
    // pushed is removed here.
    if (busy_) QApplication::restoreOverrideCursor();
}

MsgResult QtUi::MessageBox(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) {
    QMessageBox box(parent_);
    box.setWindowTitle(BoxTitle(title));
    // Without this Qt may take text that looks like markup for rich text; now "<" and "&" appear
    // as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText(text));
    switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    // The normal pointer while a question waits, even inside a busy operation.
    const bool wasBusy = busy_;
    // The arrow goes on top of the wait cursor and is popped after the box closes, which brings
    // the wait cursor back. Testing the saved flag keeps push and pop paired even if busy_ changes
    // while the box runs its event loop.
    if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (wasBusy) QApplication::restoreOverrideCursor();
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Cancel: return MsgResult::Cancel;
        case QMessageBox::Ok: return MsgResult::Ok;
        default: break;
    }
    // Closed without a button: the answer a box without a choice gives.
    switch (buttons) {
        // The fallback depends on the buttons offered: a lone OK counts as acknowledged, Yes/No as
        // No, and sets with a Cancel button as Cancel.
        case MsgButtons::Ok: return MsgResult::Ok;
        case MsgButtons::YesNo: return MsgResult::No;
        default: return MsgResult::Cancel;
    }
}

std::optional<std::string> QtUi::InputBox(const std::string& prompt, const std::string& title,
                                          const std::string& initial) {
    QInputDialog dlg(parent_);
    dlg.setWindowTitle(BoxTitle(title));
    dlg.setLabelText(MessageText(prompt));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextValue(FromLatin1(initial));
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Cancel"));
    // Cancelling gives nullopt, whereas OK on an empty field gives an empty string, so callers can
    // tell the two apart.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return ToLatin1(dlg.textValue());
}

std::optional<std::string> QtUi::ChooseFileToOpen(const std::string& filter, const std::string& startDirectory) {
    QFileDialog dlg(parent_, QStringLiteral("Open"));
    dlg.setObjectName(QStringLiteral("Dlog"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);  // the file and its path must exist
    dlg.setNameFilters(QtNameFilters(filter));
    // Paths use the file name encoding, not Latin-1, so names with other characters still match
    // the disk; the chosen path is encoded the same way. An empty start directory leaves the
    // choice to Qt.
    if (!startDirectory.empty()) dlg.setDirectory(QFile::decodeName(startDirectory.c_str()));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    const QByteArray path = QFile::encodeName(files.first());
    // The choice is checked on disk once more, so a file that has vanished counts as cancelled.
    if (!QFile::exists(files.first())) return std::nullopt;
    return std::string(path.constData(), static_cast<size_t>(path.size()));
}

void QtUi::SetHintLine(const std::string& text) {
    // With no callback set, the text is dropped.
    if (onHintLine) onHintLine(FromLatin1(text));
}

void QtUi::SetKeyLine(const std::string& text) {
    if (onKeyLine) onKeyLine(FromLatin1(text));
}

void QtUi::SetBusy(bool busy) {
    // Repeated calls with the same value do nothing. Calls are not counted: after two
    // SetBusy(true), a single SetBusy(false) restores the pointer.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUi::ShowTrackCount(int track, const std::string& text) {
    // The track number is passed on unchanged, so the callback receives the port's 1-based
    // numbering.
    if (onTrackCount) onTrackCount(track, FromLatin1(text));
}

void QtUi::SetCaption(const std::string& text) {
    // The caption names the data directory, a file name in the system's encoding.
    if (onCaption) onCaption(QFile::decodeName(text.c_str()));
}

void QtUi::SetTitleLabel(const std::string& text) {
    // The title is converted as Latin-1 text, unlike the caption above, which is decoded as a file
    // name.
    if (onTitleLabel) onTitleLabel(FromLatin1(text));
}

}  // namespace keyloom::ui
