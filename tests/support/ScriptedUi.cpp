/*
 * Plays the user's part in tests: each call records what was shown, and each question takes its
 * reply from the front of its own queue. Tests fill the queues before running the code and read
 * the records afterwards.
 */
#include "support/ScriptedUi.h"

namespace keyloom::test {

MsgResult ScriptedUi::MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                 MsgButtons buttons) {
    messages.push_back({text, title, icon, buttons});
    // A queued answer is given whatever the buttons are, so a plain OK box uses one up too.
    if (!answers.empty()) {
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    switch (buttons) {
        case MsgButtons::Ok: return MsgResult::Ok;
        // Without a queued answer the box is declined wherever it offers a choice.
        case MsgButtons::OkCancel: return MsgResult::Cancel;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgResult::No;
    }
    return MsgResult::Ok;
}

std::optional<std::string> ScriptedUi::InputBox(const std::string& prompt, const std::string& title,
                                                const std::string&) {
    prompts.push_back(prompt + "|" + title);
    // A queued nullopt also means cancel, which lets a test cancel one box and answer the next.
    if (inputs.empty()) return std::nullopt;
    auto r = inputs.front();
    inputs.pop_front();
    return r;
}

std::optional<std::string> ScriptedUi::ChooseFileToOpen(const std::string& filter, const std::string&) {
    fileFilters.push_back(filter);
    if (files.empty()) return std::nullopt;
    auto r = files.front();
    files.pop_front();
    return r;
}

void ScriptedUi::SetHintLine(const std::string& text) { hintLines.push_back(text); }
void ScriptedUi::SetKeyLine(const std::string& text) { keyLines.push_back(text); }
void ScriptedUi::SetBusy(bool b) { busy = b; }
// Keeps only the latest text of a track, unlike the hint and key lines, which keep their history.
void ScriptedUi::ShowTrackCount(int track, const std::string& text) { trackCounts[track] = text; }

std::vector<std::string> ScriptedUi::texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.text);
    return out;
}

}  // namespace keyloom::test
