#pragma once
// The user profile: one INI file shared by klx and klxlink, with sections and
// keys exactly as the programs name them ("KLX", "KLXLink", "File Path", ...).
// Section and key names match without regard to case; keys may hold blanks.
#include <expected>
#include <string>

namespace keyloom {

class Profile {
public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    // $KEYLOOM_PROFILE if set, else $XDG_CONFIG_HOME/keyloom/profile.ini,
    // else ~/.config/keyloom/profile.ini.
    static std::string DefaultPath();

    // The value of section/key, or "" when the file, section or key is missing.
    std::string Get(const std::string& section, const std::string& key) const;

    // Re-reads the file, sets section/key and replaces the file atomically, so
    // entries written meanwhile by the other program are kept. The error is
    // the errno value.
    std::expected<void, int> Write(const std::string& section, const std::string& key,
                                   const std::string& value);

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string GetProfile(const Profile& profile, const std::string& section, const std::string& key) {
    return profile.Get(section, key);
}
inline std::expected<void, int> WriteProfile(Profile& profile, const std::string& section,
                                             const std::string& key, const std::string& value) {
    return profile.Write(section, key, value);
}

}  // namespace keyloom
