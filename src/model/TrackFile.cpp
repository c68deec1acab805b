/*
 * Keeps the typed items of a track as fixed-size records in one file per track. The encoding
 * functions turn an ItemRecord into bytes and back, TrackFile moves those bytes with positioned
 * reads and writes on a descriptor it owns, and the record operations at the end pick the file and
 * report errors to the user. Those operations share OpenTrackFiles: the current file is opened on
 * demand to match the Piece, while the other file must have been opened with OpenOtherTrackFile
 * before LoadItem can read from it.
 */
#include "model/TrackFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/FileUtil.h"
#include "shell/Shell.h"
#include "shell/Text.h"
#include "shell/UiPort.h"

namespace keyloom {

namespace {

// In the order of the ItemRecord fields. Encoding and decoding both walk this table, so changing a
// width or the order makes existing track files unreadable.
constexpr int kWidths[6] = {kNoteNameWidth, kOctaveWidth, kNoteValueWidth,
                            kAdjustmentWidth, kDynamicsWidth, kBarWidth};

// Blanks only: tabs and other bytes are part of a field's text.
std::string TrimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Record 1 starts at byte 0 and record 4 at 3 * 27 = 81. The cast comes before the multiplication,
// so the product is formed in off_t and not in int.
off_t RecordOffset(int n) { return static_cast<off_t>(n - 1) * kItemRecordSize; }

// Writes all of `bytes` at `offset`; the error is the errno value.
std::expected<void, int> WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    size_t done = 0;
    // pwrite may take fewer bytes than it was given, so the loop continues behind the part already
    // written and repeats an interrupted call.
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace

std::string TrackFileName(const std::string& titleName, int track) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", track);
    // Only the file name is cut. The title directory keeps the full name, so titles that share
    // their first six characters still have separate track files.
    return titleName.substr(0, 6) + digits;
}

bool IsTitleName(std::string_view name) {
    if (name.empty() || static_cast<int>(name.size()) > kMaxTitleNameLength) return false;
    for (char ch : name) {
        // Where char is signed, a byte from 0x80 up would be negative and fall under the c < 0x20
        // test, which would refuse accented Latin-1 letters along with the control codes 0x80 to
        // 0x9F.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
        if (c == '/' || c == '\\' || c == '.') return false;
    }
    return true;
}

std::string TrackFilePath(const Piece& piece, int track) {
    return JoinPath(piece.titleDirectory, TrackFileName(piece.titleName, track));
}

std::string EncodeItemRecord(const ItemRecord& record) {
    const std::string* fields[6] = {&record.noteName,   &record.octave,   &record.noteValue,
                                    &record.adjustment, &record.dynamics, &record.bar};
    std::string out;
    out.reserve(kItemRecordSize);
    for (int i = 0; i < 6; ++i) {
        // Cutting and then padding makes each field exactly its width, so the fields after it keep
        // their offsets: bar "12" becomes "12" and two blanks, octave "10" becomes "1".
        std::string f = fields[i]->substr(0, static_cast<size_t>(kWidths[i]));
        f.resize(static_cast<size_t>(kWidths[i]), ' ');
        out += f;
    }
    return out;
}

ItemRecord DecodeItemRecord(std::string_view bytes) {
    // Bringing the input to the full record size first keeps the substr calls below in range, even
    // for empty input.
    std::string padded(bytes.substr(0, kItemRecordSize));
    padded.resize(kItemRecordSize, ' ');
    std::string out[6];
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        out[i] = TrimBlanks(std::string_view(padded).substr(at, static_cast<size_t>(kWidths[i])));
        at += static_cast<size_t>(kWidths[i]);
    }
    return {out[0], out[1], out[2], out[3], out[4], out[5]};
}

ItemRecord EndMarkerRecord() { return ItemRecord{"END", "", "", "", "", ""}; }

std::expected<TrackFile, int> TrackFile::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A title on read-only media can still be read (Recalc, info, export).
        int err = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // ENOENT here means that the file is missing and could not be created either; the first
        // error, kept in err, says why.
        if (fd < 0) return std::unexpected(errno == ENOENT ? err : errno);
    }
    if (fd < 0) return std::unexpected(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Records are only kept in regular files (not devices or pipes).
        ::close(fd);
        return std::unexpected(EINVAL);
    }
    return TrackFile(fd, path);
}

TrackFile::TrackFile(TrackFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    // Without this both objects would close the same descriptor.
    other.fd_ = -1;
}

TrackFile& TrackFile::operator=(TrackFile&& other) noexcept {
    if (this != &other) {
        // The file held so far would leak if it were not closed here; the self-check keeps an
        // object from closing the file it is about to keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

TrackFile::~TrackFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<ItemRecord, int> TrackFile::ReadChecked(int n) const {
    if (n < 1) return std::unexpected(EINVAL);
    if (fd_ < 0) return std::unexpected(EBADF);
    char buf[kItemRecordSize];
    size_t done = 0;
    const off_t offset = RecordOffset(n);
    while (done < sizeof buf) {
        // A short read is continued until the record is full or the file ends. Record 3 of a
        // 60-byte file starts at 54, so 6 bytes arrive: note name and octave are kept and the
        // other fields come out blank.
        ssize_t got = pread(fd_, buf + done, sizeof buf - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        if (got == 0) break;  // past the end: the rest reads as blanks
        done += static_cast<size_t>(got);
    }
    return DecodeItemRecord(std::string_view(buf, done));
}

ItemRecord TrackFile::Read(int n) const {
    auto r = ReadChecked(n);
    // The error is dropped, so a failed read looks like a blank record. LoadItem uses ReadChecked
    // because it has to tell them apart.
    return r ? *r : ItemRecord{};
}

std::expected<void, int> TrackFile::Write(int n, const ItemRecord& record) {
    if (n < 1) return std::unexpected(EINVAL);
    if (fd_ < 0) return std::unexpected(EBADF);
    struct stat st {};
    // The size is asked for at each write, since another TrackFile on the same file may have
    // extended it.
    if (fstat(fd_, &st) != 0) return std::unexpected(errno);
    const off_t offset = RecordOffset(n);
    // With 27 bytes in the file and n = 4 the offset is 81, so 54 blanks go in at 27 before the
    // record. A gap left unwritten would read as zero bytes, which TrimBlanks does not remove.
    if (st.st_size < offset) {
        // Fill the gap with blank records (and complete a cut last record).
        std::string blanks(static_cast<size_t>(offset - st.st_size), ' ');
        if (auto r = WriteAllAt(fd_, blanks, st.st_size); !r) return r;
    }
    return WriteAllAt(fd_, EncodeItemRecord(record), offset);
}

bool TrackFile::Empty() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return true;
    return st.st_size == 0;
}

int TrackFile::RecordCount() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
    // The division drops a cut last record: 60 bytes give 2. The end marker and anything behind it
    // are counted too, so this is not the number of items.
    return static_cast<int>(st.st_size / kItemRecordSize);
}

namespace {

// The current file, opened for the current track of the open title when it
// is missing or belongs to another track or title.
TrackFile* CurrentFileFor(const Piece& piece, OpenTrackFiles& files, UiPort& ui) {
    // The track number alone is not enough, because the same number exists in every title; the
    // path tells them apart. The returned pointer leads into files.current and is invalid once
    // that is reset.
    if (files.current && files.currentTrack == piece.currentTrack &&
        files.current->path() == TrackFilePath(piece, piece.currentTrack))
        return &*files.current;
    if (!OpenTrackFile(piece, files, ui)) return nullptr;
    return &*files.current;
}

}  // namespace

bool OpenTrackFile(const Piece& piece, OpenTrackFiles& files, UiPort& ui) {
    // Let go before the checks, so that after a failure no later operation can write into the
    // previous track's file.
    files.current.reset();
    files.currentTrack = 0;
    if (piece.titleDirectory.empty() || piece.titleName.empty() || piece.currentTrack < 1 ||
        piece.currentTrack > kMaxTracks) {
        ShowError(ui, piece.titleDirectory.empty() ? ENOENT : EINVAL);
        return false;
    }
    auto f = TrackFile::Open(TrackFilePath(piece, piece.currentTrack));
    if (!f) {
        ShowError(ui, f.error());
        return false;
    }
    files.current.emplace(std::move(*f));
    files.currentTrack = piece.currentTrack;
    return true;
}

bool OpenOtherTrackFile(OpenTrackFiles& files, UiPort& ui, const std::string& dataDirectory,
                        const std::string& title, int track) {
    files.other.reset();
    files.otherTitle.clear();
    files.otherTrack = 0;
    // The title becomes part of a path below, so it must be a plain directory name before it is
    // joined.
    if (!IsTitleName(title) || track < 1 || track > kMaxTracks) {
        ShowError(ui, EINVAL);
        return false;
    }
    const std::string path = JoinPath(JoinPath(dataDirectory, title + ".PLY"), TrackFileName(title, track));
    auto f = TrackFile::Open(path);
    if (!f) {
        ShowError(ui, f.error());
        return false;
    }
    files.other.emplace(std::move(*f));
    files.otherTitle = title;
    files.otherTrack = track;
    return true;
}

bool LoadItem(const Piece& piece, OpenTrackFiles& files, UiPort& ui, ItemRecord& entry, WhichTrackFile which,
              int position) {
    // A position of 0 or less falls back to the item pointer, for the other file as well.
    const int n = position > 0 ? position : piece.itemPointer.Get(piece.currentTrack);
    const TrackFile* file = nullptr;
    if (which == WhichTrackFile::Other) {
        if (!files.other) {
            ShowError(ui, EBADF);
            return false;
        }
        file = &*files.other;
    } else {
        file = CurrentFileFor(piece, files, ui);
        if (!file) return false;
    }
    auto r = file->ReadChecked(n);
    if (!r) {
        ShowError(ui, r.error());
        return false;
    }
    entry = std::move(*r);
    return true;
}

bool StoreItem(Piece& piece, OpenTrackFiles& files, UiPort& ui, const ItemRecord& entry) {
    TrackFile* file = CurrentFileFor(piece, files, ui);
    if (!file) return false;
    auto r = file->Write(piece.itemPointer.Get(piece.currentTrack), entry);
    if (!r) {
        ShowError(ui, r.error());
        return false;
    }
    // Set only after the write succeeded; the record itself is already in the track file by now.
    piece.unsavedChanges = true;
    return true;
}

bool WriteEndMarker(Piece& piece, OpenTrackFiles& files, UiPort& ui) {
    TrackFile* file = CurrentFileFor(piece, files, ui);
    if (!file) return false;
    // itemCount must be up to date before the call: 12 items put the marker in record 13, no items
    // in record 1. A count that is too low would overwrite an item.
    auto r = file->Write(piece.itemCount.Get(piece.currentTrack) + 1, EndMarkerRecord());
    if (!r) {
        ShowError(ui, r.error());
        return false;
    }
    piece.unsavedChanges = true;
    return true;
}

}  // namespace keyloom
