#pragma once
// Helpers shared by the Qt tests of the windows: a private profile and data
// directory, and answering the modal boxes that a command opens.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/TempDir.h"

namespace keyloom::uitest {

// Points KEYLOOM_PROFILE at a profile file inside `dir` whose "File Path"
// (section "KLX") is dir/data. Returns the profile path.
inline std::string UsePrivateProfile(const keyloom::test::TempDir& dir, const std::string& extra = "") {
    const std::string profile = dir / "profile.ini";
    keyloom::test::WriteFile(profile, "[KLX]\nFile Path=" + (dir / "data") + "\n" + extra);
    setenv("KEYLOOM_PROFILE", profile.c_str(), 1);
    return profile;
}

// Runs `answer` on the next modal widget of type T that opens (polling, so
// that nested event loops of exec() get it). The widget is handed over once.
template <typename T>
void AnswerNextModal(std::function<void(T*)> answer, int attempts = 200) {
    QTimer::singleShot(10, [answer, attempts] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            answer(w);
            return;
        }
        if (attempts > 0) AnswerNextModal<T>(answer, attempts - 1);
    });
}

}  // namespace keyloom::uitest
