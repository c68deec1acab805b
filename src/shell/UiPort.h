#pragma once
// The one interface through which core operations talk to the person at the
// screen: message boxes, input boxes, the file-open choice, the hint and key
// lines, the busy pointer and the per-track counters. The Qt programs
// implement it with widgets, the command line with standard error, and the
// tests with a scripted fake. Every call is made on the UI thread.
#include <optional>
#include <string>

namespace keyloom {

enum class MsgIcon { None, Information, Exclamation, Stop, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

class UiPort {
public:
    virtual ~UiPort() = default;

    // A modal message box. An empty title means the program's title.
    virtual MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) = 0;
    // A modal input box; nullopt when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& initial) = 0;
    // The file-open choice: a filter such as "Midi Files (*.PLY)|*.PLY|All Files (*.*)|*.*",
    // the directory to start in; nullopt when cancelled. The chosen file exists.
    virtual std::optional<std::string> ChooseFileToOpen(const std::string& filter,
                                                        const std::string& startDirectory) = 0;
    virtual void SetHintLine(const std::string& text) = 0;
    virtual void SetKeyLine(const std::string& text) = 0;
    virtual void SetBusy(bool busy) = 0;
    // The per-track table of the entry screen: the text shown for one track (1-based).
    virtual void ShowTrackCount(int track, const std::string& text) = 0;
    // The window caption and the title label of the entry screen.
    virtual void SetCaption(const std::string& text) { (void)text; }
    virtual void SetTitleLabel(const std::string& text) { (void)text; }
};

// Shows a message with an OK button; the common case.
inline void ShowMessage(UiPort& ui, const std::string& text, const std::string& title = {},
                        MsgIcon icon = MsgIcon::None) {
    ui.MessageBox(text, title, icon, MsgButtons::Ok);
}

// A UiPort that shows nothing and answers every question with its default
// (OK, No, cancel). For work that runs without a person, such as benchmarks.
class SilentUi : public UiPort {
public:
    MsgResult MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons b) override {
        return b == MsgButtons::Ok ? MsgResult::Ok : (b == MsgButtons::OkCancel ? MsgResult::Cancel : MsgResult::No);
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFileToOpen(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void SetHintLine(const std::string&) override {}
    void SetKeyLine(const std::string&) override {}
    void SetBusy(bool) override {}
    void ShowTrackCount(int, const std::string&) override {}
};

}  // namespace keyloom
