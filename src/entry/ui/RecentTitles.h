#pragma once
// The recent-titles list at the end of the File menu: up to four settings
// paths, the latest first, kept in the profile section "KLX" under the keys
// "File1" to "File4". Plain C++, so the list rules need no window.
#include <string>
#include <vector>

#include "shell/Profile.h"

namespace keyloom::ui {

inline constexpr int kRecentTitleCount = 4;

// A title created or opened goes to position 1: a path already in the list
// moves up from its place, pushing the entries above it down by one; a new
// path is added at the top and the list is cut to four.
void PutOnRecentList(std::vector<std::string>& list, const std::string& path);

// "File1" to "File4" of section "KLX", stopping at the first empty value.
std::vector<std::string> ReadRecentTitles(const Profile& profile);

// Writes the entries under "File1" ... in list order; the error is the errno
// value of the first failed write.
int WriteRecentTitles(Profile& profile, const std::vector<std::string>& list);

}  // namespace keyloom::ui
