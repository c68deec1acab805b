/*
 * Keeps a list of paths with the newest first and carries it to and from numbered profile keys.
 * The reader stops at a gap, so the writer numbers from 1 without holes.
 */
#include "entry/ui/RecentTitles.h"

#include <algorithm>

namespace keyloom::ui {

// With A, B, C, D listed, C gives C, A, B, D and E gives E, A, B, C.
void PutOnRecentList(std::vector<std::string>& list, const std::string& path) {
    auto it = std::find(list.begin(), list.end(), path);
    if (it != list.end()) list.erase(it);
    list.insert(list.begin(), path);
    if (list.size() > static_cast<size_t>(kRecentTitleCount)) list.resize(kRecentTitleCount);
}

std::vector<std::string> ReadRecentTitles(const Profile& profile) {
    std::vector<std::string> list;
    for (int n = 1; n <= kRecentTitleCount; ++n) {
        std::string value = profile.Get("KLX", "File" + std::to_string(n));
        if (value.empty()) break;
        list.push_back(std::move(value));
    }
    return list;
}

int WriteRecentTitles(Profile& profile, const std::vector<std::string>& list) {
    int error = 0;
    for (size_t i = 0; i < list.size() && i < static_cast<size_t>(kRecentTitleCount); ++i) {
        auto r = profile.Write("KLX", "File" + std::to_string(i + 1), list[i]);
        if (!r && error == 0) error = r.error();
    }
    return error;
}

}  // namespace keyloom::ui
