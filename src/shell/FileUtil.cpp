/*
 * Splits and joins slash-separated paths, and reads, replaces and creates files and directories
 * with errno values as errors. The path helpers work on text alone. The atomic write uses them to
 * name a hidden temporary file beside the target, fills that file, and only then renames it into
 * place.
 */
#include "shell/FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace keyloom {

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // A file directly under the root keeps "/" as its directory, since an empty result means the
    // path has no directory part.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::expected<void, int> WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::string dir = DirectoryOf(path);
    // The temporary must share the target's directory because rename cannot cross file systems;
    // "cfg/a.ini" gives "cfg/.a.ini.XXXXXX".
    std::string pattern = JoinPath(dir.empty() ? "." : dir, "." + FileNameOf(path) + ".XXXXXX");
    // mkstemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = mkstemp(temp.data());
    if (fd < 0) return std::unexpected(errno);
    // The error is passed by value, so close and unlink cannot overwrite it.
    auto fail = [&](int err) -> std::expected<void, int> {
        close(fd);
        unlink(temp.data());
        return std::unexpected(err);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // write may accept fewer bytes than offered; the loop resumes after those taken.
        done += static_cast<size_t>(n);
    }
    // Keep the permissions an existing file had; a new file gets the usual 0666 & ~umask.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        // mkstemp creates the file readable by its owner only, so the mode has to be set
        // explicitly.
        fchmod(fd, st.st_mode & 07777);
    } else {
        // umask can be read only by setting it, so the old mask is put straight back.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        int err = errno;
        unlink(temp.data());
        return std::unexpected(err);
    }
    if (rename(temp.data(), path.c_str()) != 0) {
        int err = errno;
        unlink(temp.data());
        return std::unexpected(err);
    }
    return {};
}

std::expected<std::string, int> ReadWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::unexpected(errno);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end and on an error; ferror tells them apart, and errno is taken
    // before fclose can change it.
    int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err) return std::unexpected(err);
    return out;
}

std::expected<void, int> EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return std::unexpected(ec.value());
    return {};
}

}  // namespace keyloom
