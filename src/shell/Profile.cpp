/*
 * Looks up and updates entries of an INI file kept as plain lines of text. Nothing is cached
 * between calls: a lookup and an update both read the file afresh and walk its lines, tracking
 * whether the current one belongs to the wanted section. An update changes or adds one line, keeps
 * the order of the others, comments included, and hands the joined text to the atomic file writer.
 */
#include "shell/Profile.h"

#include <cstdlib>
#include <vector>

#include "shell/FileUtil.h"
#include "shell/Text.h"

namespace keyloom {
namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Files with CRLF line ends are accepted; the CR is dropped here and the file is written
        // back with plain LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Stepping past the newline means a final one adds no empty line: "a\n" gives one line,
        // "a\n\n" gives two.
        start = end + 1;
    }
    return lines;
}

// "[name]" -> name, or nullopt when the line is not a section header.
std::optional<std::string> SectionName(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return Trim(t.substr(1, t.size() - 2));
    return std::nullopt;
}

// "key = value" -> (key, value), or nullopt for comments and other lines.
std::optional<std::pair<std::string, std::string>> KeyValue(const std::string& line) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c".
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

}  // namespace

std::string Profile::DefaultPath() {
    // A variable that is set but empty counts as unset, here and for XDG_CONFIG_HOME.
    if (const char* p = std::getenv("KEYLOOM_PROFILE"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return JoinPath(JoinPath(x, "keyloom"), "profile.ini");
    const char* home = std::getenv("HOME");
    return JoinPath(JoinPath(JoinPath(home ? home : ".", ".config"), "keyloom"), "profile.ini");
}

std::string Profile::Get(const std::string& section, const std::string& key) const {
    auto text = ReadWholeFile(path_);
    if (!text) return {};
    bool inSection = false;
    for (const auto& line : SplitLines(*text)) {
        if (auto name = SectionName(line)) {
            // Each header switches the state, so a section that appears twice is searched in both
            // places and the first matching key wins.
            inSection = EqualsNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValue(line); kv && EqualsNoCase(kv->first, key)) return kv->second;
    }
    return {};
}

std::expected<void, int> Profile::Write(const std::string& section, const std::string& key,
                                        const std::string& value) {
    std::vector<std::string> lines;
    if (auto text = ReadWholeFile(path_)) lines = SplitLines(*text);
    const std::string entry = key + "=" + value;

    bool inSection = false;
    // Blank lines do not move this index, so a new entry lands before the gap that precedes the
    // next section. With "[A]", "x=1", "", "[B]", adding y to A gives index 2, right after "x=1".
    std::optional<size_t> sectionEnd;  // index after the last line of the wanted section
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        if (auto name = SectionName(lines[i])) {
            inSection = EqualsNoCase(*name, section);
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (!Trim(lines[i]).empty()) sectionEnd = i + 1;
        if (auto kv = KeyValue(lines[i]); kv && EqualsNoCase(kv->first, key)) {
            // The whole line is replaced, so the key takes the caller's spelling and the blanks
            // around "=" go.
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionEnd) {
            lines.insert(lines.begin() + static_cast<long>(*sectionEnd), entry);
        } else {
            // A new section is set off by one blank line unless the file is empty or already ends
            // in one.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    // A bare file name has no directory part, so there is nothing to create.
    if (auto dir = DirectoryOf(path_); !dir.empty()) {
        if (auto made = EnsureDirectory(dir); !made) return made;
    }
    return WriteFileAtomically(path_, out);
}

}  // namespace keyloom
