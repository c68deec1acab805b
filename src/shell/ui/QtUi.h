#pragma once
// The Qt side of the UI port: real message boxes, input boxes and the file
// dialog, the hourglass cursor, and the hint line, key line, per-track
// counters, caption and title label forwarded to the window that shows them.
// Texts of the core are Latin-1 bytes; they are converted here, at the
// boundary. Every call is made on the UI thread.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "shell/UiPort.h"

class QWidget;

namespace keyloom::ui {

// Latin-1 bytes of the core to and from Qt text. Characters outside Latin-1
// become "?" on the way in.
QString FromLatin1(const std::string& text);
std::string ToLatin1(const QString& text);

// The message text as a Qt label shows it: CR LF and lone CR become line feeds.
QString MessageText(const std::string& text);

// The window title of a message or input box: the program's title when empty,
// otherwise exactly as given (a title of three blanks stays three blanks).
QString BoxTitle(const std::string& title);

// A file filter of the form "Name (*.EXT)|*.EXT|All Files (*.*)|*.*" in Qt's
// form: one entry per pair, each pattern list in parentheses. Because Linux
// file names are case-sensitive, a pattern such as "*.PLY" also matches
// "*.ply"; "*.*" (every file in the Windows sense) becomes "*", so that files
// without an extension, such as track files, can be chosen.
QStringList QtNameFilters(const std::string& filter);

class QtUi : public UiPort {
public:
    explicit QtUi(QWidget* parentWindow = nullptr) : parent_(parentWindow) {}
    ~QtUi() override;

    // The window over which boxes open modally.
    void SetParentWindow(QWidget* parentWindow) { parent_ = parentWindow; }
    QWidget* parentWindow() const { return parent_; }

    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& initial) override;
    std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                                const std::string& startDirectory) override;
    void SetHintLine(const std::string& text) override;
    void SetKeyLine(const std::string& text) override;
    // The hourglass: the application's override cursor. Calls do not nest:
    // SetBusy(false) restores the normal cursor whatever came before.
    void SetBusy(bool busy) override;
    void ShowTrackCount(int track, const std::string& text) override;
    void SetCaption(const std::string& text) override;
    void SetTitleLabel(const std::string& text) override;

    bool busy() const { return busy_; }

    // Where the window shows the lines; a missing sink drops the text.
    std::function<void(const QString&)> onHintLine;
    std::function<void(const QString&)> onKeyLine;
    std::function<void(int track, const QString&)> onTrackCount;
    std::function<void(const QString&)> onCaption;
    std::function<void(const QString&)> onTitleLabel;

private:
    QWidget* parent_ = nullptr;
    bool busy_ = false;
};

}  // namespace keyloom::ui
