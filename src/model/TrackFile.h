#pragma once
// Track files: one random-access file per track holding the typed item
// records. Record n (from 1) is at byte offset (n - 1) * 27; there is no
// header. Each record holds the six fields of an ItemRecord as Latin-1 bytes,
// left-aligned and padded with blanks, longer text cut to the field width:
//
//   offset 0  noteName   5      offset 16 adjustment 4
//   offset 5  octave     1      offset 20 dynamics   3
//   offset 6  noteValue 10      offset 23 bar        4
//
// Records 1 to itemCount hold the items, record itemCount + 1 the end marker
// (noteName "END", the other fields blank); records after it are ignored. An
// empty file is a track without items.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "model/Piece.h"

namespace keyloom {

class UiPort;

// The track file name of a track: the title name cut to six characters and
// the track number in two digits ("SONATA01", "BALLAD16"). No extension.
std::string TrackFileName(const std::string& titleName, int track);

// The longest title name accepted.
inline constexpr int kMaxTitleNameLength = 64;

// True when `name` can be a title name: one directory name of 1 to 64
// characters without "/", "\", "." or control characters. (The name is read
// back from a path as the text up to the next ".", so it can hold none.)
bool IsTitleName(std::string_view name);

// The track file of a track of the open title, in its title directory.
std::string TrackFilePath(const Piece& piece, int track);

// The 27 bytes of a record: each field padded with blanks or cut to its width.
std::string EncodeItemRecord(const ItemRecord& record);
// The record held by up to 27 bytes; missing bytes read as blanks, and
// surrounding blanks are removed from every field.
ItemRecord DecodeItemRecord(std::string_view bytes);

// The end marker record.
ItemRecord EndMarkerRecord();

// An open track file. Move-only; the file is closed when the object goes.
// Reads and writes go straight to the file (no buffering), so two TrackFile
// objects on the same file always see each other's records.
class TrackFile {
public:
    // Opens the file for reading and writing whole records, creating it empty
    // when missing. A file that may only be read is opened for reading (its
    // writes then fail). The error is the errno value.
    static std::expected<TrackFile, int> Open(const std::string& path);

    TrackFile(TrackFile&& other) noexcept;
    TrackFile& operator=(TrackFile&& other) noexcept;
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;
    ~TrackFile();

    // Record n (from 1), fields trimmed. A record past the end of the file,
    // a position below 1 and a failed read all give blank fields.
    ItemRecord Read(int n) const;
    // The same, with a failed read (or a position below 1) as its errno value.
    std::expected<ItemRecord, int> ReadChecked(int n) const;

    // Writes record n (from 1). A record beyond the end of the file first
    // fills the gap with blank records, so the file never holds zero bytes.
    std::expected<void, int> Write(int n, const ItemRecord& record);

    // True when the file holds no byte at all (a track without items).
    bool Empty() const;
    // The number of whole records in the file.
    int RecordCount() const;

    const std::string& path() const { return path_; }

private:
    TrackFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

// The track files of the open title that the record operations use: the
// current track's file and the file of another title's track (read by the
// copy operations), kept apart. Owned by the program next to the Piece.
struct OpenTrackFiles {
    std::optional<TrackFile> current;
    int currentTrack = 0;          // the track the current file belongs to
    std::optional<TrackFile> other;
    std::string otherTitle;
    int otherTrack = 0;

    void CloseAll() {
        current.reset();
        currentTrack = 0;
        other.reset();
        otherTitle.clear();
        otherTrack = 0;
    }
};

enum class WhichTrackFile { Current, Other };

// Opens the track file of piece.currentTrack in the title directory,
// closing the previously opened one first; a missing file is created empty.
// A failure is reported with ShowError; returns whether the file is open.
bool OpenTrackFile(const Piece& piece, OpenTrackFiles& files, UiPort& ui);

// Opens track `track` of the title `title` under `dataDirectory`
// (dataDirectory/TITLE.PLY/TITLxx) as the other file, closing the previous
// other file first. A title that is not one directory name (empty, holding
// "/" or starting with ".") is refused as an invalid argument. A failure is
// reported with ShowError; returns whether the file is open.
bool OpenOtherTrackFile(OpenTrackFiles& files, UiPort& ui, const std::string& dataDirectory,
                        const std::string& title, int track);

// Reads a record into `entry` (the six texts of the entry screen), its
// fields with surrounding blanks removed. From the current file it reads the
// record at itemPointer of the current track; from the other file the record
// at `position` (the current track's itemPointer when position is 0). The
// current file is (re)opened when it is not the current track's file of the
// open title. A read failure is reported with ShowError and leaves `entry`
// unchanged; returns whether the record was read.
bool LoadItem(const Piece& piece, OpenTrackFiles& files, UiPort& ui, ItemRecord& entry,
              WhichTrackFile which = WhichTrackFile::Current, int position = 0);

// Writes `entry` as the record at itemPointer of the current track and sets
// unsavedChanges. A failure is reported with ShowError; returns success.
bool StoreItem(Piece& piece, OpenTrackFiles& files, UiPort& ui, const ItemRecord& entry);

// Writes the end marker as record itemCount + 1 of the current track and sets
// unsavedChanges. A failure is reported with ShowError; returns success.
bool WriteEndMarker(Piece& piece, OpenTrackFiles& files, UiPort& ui);

}  // namespace keyloom
