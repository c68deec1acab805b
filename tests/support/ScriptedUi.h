#pragma once
// A UiPort for tests: records every message, input prompt and line change,
// and answers questions from queues. A question with an empty queue gets the
// default answer (OK / No / cancel) so a test never hangs.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/UiPort.h"

namespace keyloom::test {

struct RecordedMessage {
    std::string text;
    std::string title;
    MsgIcon icon;
    MsgButtons buttons;
};

class ScriptedUi : public UiPort {
public:
    MsgResult MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& initial) override;
    std::optional<std::string> ChooseFileToOpen(const std::string& filter, const std::string& startDirectory) override;
    void SetHintLine(const std::string& text) override;
    void SetKeyLine(const std::string& text) override;
    void SetBusy(bool busy) override;
    void ShowTrackCount(int track, const std::string& text) override;
    void SetCaption(const std::string& text) override { caption = text; }
    void SetTitleLabel(const std::string& text) override { titleLabel = text; }

    // Answers to give, in order.
    std::deque<MsgResult> answers;
    std::deque<std::optional<std::string>> inputs;
    std::deque<std::optional<std::string>> files;

    // What was shown.
    std::vector<RecordedMessage> messages;
    std::vector<std::string> prompts;       // "prompt|title" of each input box
    std::vector<std::string> fileFilters;
    std::vector<std::string> hintLines;     // every hint line text in order
    std::vector<std::string> keyLines;
    std::map<int, std::string> trackCounts; // the last text shown per track
    std::string caption;
    std::string titleLabel;
    int busyDepth = 0;
    bool busy = false;

    std::string hint() const { return hintLines.empty() ? "" : hintLines.back(); }
    std::string key() const { return keyLines.empty() ? "" : keyLines.back(); }
    // Texts of the messages shown, in order.
    std::vector<std::string> texts() const;
};

}  // namespace keyloom::test
