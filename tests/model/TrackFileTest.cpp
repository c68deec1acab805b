/*
 * Exercises the 27-byte item record and the track files that hold it, from the bottom up. The
 * first tests pin names, encoding and record offsets on TrackFile itself; the later ones go
 * through StoreItem, LoadItem and WriteEndMarker, where currentTrack picks the file and
 * itemPointer or itemCount picks the record. Tests that touch the disk work in a TempDir, and
 * several compare raw bytes, so a layout change that still reads back its own output is caught.
 * ScriptedUi collects the messages that failures produce.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "model/TrackFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::ReadFile;
using keyloom::test::ScriptedUi;
using keyloom::test::TempDir;
using keyloom::test::WriteFile;

namespace {

// Two items and the end marker, byte for byte.
const std::string kTrackBytes =
    "C    4q         0   64 1   "   // C, 4, q, 0, 64, 1
    "F#   5h.        -10 100999 "  // F#, 5, h., -10, 100, 999
    "END                        ";

// The directory carries the full title while the track files inside it use the shortened one, so
// BALLADE lives in BALLADE.PLY but its track 2 is BALLAD02. The directory has to exist before a
// track file can be created in it.
Piece OpenPiece(const TempDir& dir, const std::string& name) {
    Piece piece;
    piece.titleName = name;
    piece.titleDirectory = dir / (name + ".PLY");
    piece.settings.numberOfTracks = 16;
    piece.settings.itemsPerTrack = 100;
    ScriptedUi ui;
    AllocateTimingTable(piece, ui);
    std::filesystem::create_directories(piece.titleDirectory);
    piece.titleOpen = true;
    return piece;
}

}  // namespace

TEST(TrackFile, NamesCutTheTitleToSixCharacters) {
    for (int t = 1; t <= 16; ++t) {
        // Two digits and the terminator fill this buffer exactly, which is enough for tracks 1 to
        // 16.
        char two[3];
        std::snprintf(two, sizeof two, "%02d", t);
        EXPECT_EQ(TrackFileName("SONATA", t), std::string("SONATA") + two);
        EXPECT_EQ(TrackFileName("BALLADE", t), std::string("BALLAD") + two);
    }
    // A short title is not padded; the track number follows it directly.
    EXPECT_EQ(TrackFileName("AB", 3), "AB03");
    Piece piece;
    piece.titleName = "BALLADE";
    piece.titleDirectory = "/data/BALLADE.PLY";
    EXPECT_EQ(TrackFilePath(piece, 16), "/data/BALLADE.PLY/BALLAD16");
}

TEST(TrackFile, RecordLayoutIsExact) {
    // The fields are 5, 1, 10, 4, 3 and 4 bytes wide, left-aligned and padded with blanks, with no
    // separator. A full field therefore touches the next one, as 100 and 999 do in the second
    // record.
    EXPECT_EQ(EncodeItemRecord({"C", "4", "q", "0", "64", "1"}), kTrackBytes.substr(0, 27));
    EXPECT_EQ(EncodeItemRecord(EndMarkerRecord()), kTrackBytes.substr(54, 27));
    // Longer text is cut to the field width.
    EXPECT_EQ(EncodeItemRecord({"SUSONX", "45", "q.q.q.q.q.q.", "12345", "1234", "99999"}),
              "SUSON4q.q.q.q.q.12341239999");
    EXPECT_EQ(EncodeItemRecord({}).size(), 27u);
    EXPECT_EQ(EncodeItemRecord({}), std::string(27, ' '));
    // Fields are read back without their blanks; a short record reads as blanks.
    EXPECT_EQ(DecodeItemRecord(kTrackBytes.substr(27, 27)), (ItemRecord{"F#", "5", "h.", "-10", "100", "999"}));
    // The octave is the sixth byte, so this text ends right after it and the four later fields
    // come back empty.
    EXPECT_EQ(DecodeItemRecord("R    0"), (ItemRecord{"R", "0", "", "", "", ""}));
}

TEST(TrackFile, ReadsAndWritesRecordsAtTheirOffsets) {
    TempDir dir;
    const std::string path = dir / "SONATA01";
    WriteFile(path, kTrackBytes);
    auto f = TrackFile::Open(path);
    ASSERT_TRUE(f.has_value());
    EXPECT_FALSE(f->Empty());
    EXPECT_EQ(f->RecordCount(), 3);
    EXPECT_EQ(f->Read(1), (ItemRecord{"C", "4", "q", "0", "64", "1"}));
    EXPECT_EQ(f->Read(2), (ItemRecord{"F#", "5", "h.", "-10", "100", "999"}));
    EXPECT_EQ(f->Read(3), EndMarkerRecord());
    // Past the end: blank fields.
    EXPECT_EQ(f->Read(4), ItemRecord{});
    // Records count from 1. Read turns the impossible record 0 into blank fields, while
    // ReadChecked lets the caller see that there was no record.
    EXPECT_EQ(f->Read(0), ItemRecord{});
    EXPECT_FALSE(f->ReadChecked(0).has_value());

    ASSERT_TRUE(f->Write(2, {"Eb", "3", "e", "0", "70", "2"}).has_value());
    // Record 2 covers bytes 27 to 53; its neighbours on both sides must keep their bytes.
    EXPECT_EQ(ReadFile(path), kTrackBytes.substr(0, 27) + "Eb   3e         0   70 2   " + kTrackBytes.substr(54));

    // A record beyond the end fills the gap with blank records.
    ASSERT_TRUE(f->Write(5, EndMarkerRecord()).has_value());
    const std::string bytes = ReadFile(path);
    // The skipped record 4 starts at byte 3 * 27 = 81.
    ASSERT_EQ(bytes.size(), 5u * 27);
    EXPECT_EQ(bytes.substr(81, 27), std::string(27, ' '));
    EXPECT_EQ(f->Read(5), EndMarkerRecord());
}

TEST(TrackFile, CreatesAMissingFileEmptyAndReportsErrors) {
    TempDir dir;
    auto f = TrackFile::Open(dir / "NEW01");
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(f->Empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "NEW01"));
    EXPECT_EQ(std::filesystem::file_size(dir / "NEW01"), 0u);

    // Open creates a missing file but not a missing directory, and its error is an errno value.
    auto missingDir = TrackFile::Open(dir / "NOPE.PLY/NOPE01");
    ASSERT_FALSE(missingDir.has_value());
    EXPECT_EQ(missingDir.error(), ENOENT);
    auto isDir = TrackFile::Open(dir.path());
    EXPECT_FALSE(isDir.has_value());
    WriteFile(dir / "plain", "x");
    auto underFile = TrackFile::Open(dir / "plain/A01");
    ASSERT_FALSE(underFile.has_value());
    EXPECT_EQ(underFile.error(), ENOTDIR);
}

TEST(TrackFile, TwoObjectsOnOneFileSeeEachOthersRecords) {
    TempDir dir;
    auto a = TrackFile::Open(dir / "X01");
    auto b = TrackFile::Open(dir / "X01");
    ASSERT_TRUE(a && b);
    // Nothing is closed or flushed between this write and the read through b, so a record must not
    // linger in a buffer private to one object.
    ASSERT_TRUE(a->Write(1, {"G", "4", "q", "0", "80", "1"}));
    EXPECT_EQ(b->Read(1).noteName, "G");
    TrackFile moved = std::move(*a);
    EXPECT_EQ(moved.Read(1).dynamics, "80");
}

TEST(TrackFile, TitleNamesAreOneDirectoryName) {
    for (const char* ok : {"SONATA", "A", "MY SONG", "\xC9TUDE"}) EXPECT_TRUE(IsTitleName(ok)) << ok;
    // A dot is refused anywhere in the name, not just at the front, and so are both kinds of slash
    // and control characters. Bytes above 0x7F are not treated alike: 0xC9 passes and 0x85 does
    // not.
    for (const char* bad : {"", "A/B", "..", ".HIDDEN", "A.B", "A\\B", "TAB\tX", "LINE\nX", "\x85X"})
        EXPECT_FALSE(IsTitleName(bad)) << bad;
    EXPECT_TRUE(IsTitleName(std::string(64, 'A')));
    EXPECT_FALSE(IsTitleName(std::string(65, 'A')));
}

TEST(TrackRecordOperations, StoreLoadAndEndMarkerOnTheCurrentTrack) {
    TempDir dir;
    Piece piece = OpenPiece(dir, "SONATA");
    OpenTrackFiles files;
    ScriptedUi ui;
    piece.currentTrack = 3;
    ASSERT_TRUE(OpenTrackFile(piece, files, ui));
    EXPECT_TRUE(std::filesystem::exists(dir / "SONATA.PLY/SONATA03"));

    piece.itemPointer[3] = 1;
    ASSERT_TRUE(StoreItem(piece, files, ui, {"C", "4", "q", "0", "64", "1"}));
    EXPECT_TRUE(piece.unsavedChanges);
    piece.itemPointer[3] = 2;
    ASSERT_TRUE(StoreItem(piece, files, ui, {"F#", "5", "h.", "-10", "100", "999"}));
    piece.itemCount[3] = 2;
    // Cleared so that the check below proves WriteEndMarker sets the flag itself. With itemCount
    // at 2 the marker goes into record 3, at byte 54.
    piece.unsavedChanges = false;
    ASSERT_TRUE(WriteEndMarker(piece, files, ui));
    EXPECT_TRUE(piece.unsavedChanges);
    EXPECT_EQ(ReadFile(dir / "SONATA.PLY/SONATA03"), kTrackBytes);

    ItemRecord entry;
    piece.itemPointer[3] = 2;
    ASSERT_TRUE(LoadItem(piece, files, ui, entry));
    EXPECT_EQ(entry, (ItemRecord{"F#", "5", "h.", "-10", "100", "999"}));
    EXPECT_TRUE(ui.messages.empty());

    // Changing the current track without opening its file never writes into
    // the previous track's file.
    piece.currentTrack = 4;
    piece.itemPointer[4] = 1;
    ASSERT_TRUE(StoreItem(piece, files, ui, {"R", "0", "q", "0", "0", "1"}));
    EXPECT_EQ(ReadFile(dir / "SONATA.PLY/SONATA03"), kTrackBytes);
    EXPECT_EQ(ReadFile(dir / "SONATA.PLY/SONATA04").substr(0, 5), "R    ");
}

TEST(TrackRecordOperations, OtherTitleIsReadByFullPath) {
    TempDir dir;
    Piece piece = OpenPiece(dir, "SONATA");
    WriteFile(dir / "BALLADE.PLY/BALLAD02", kTrackBytes);
    OpenTrackFiles files;
    ScriptedUi ui;
    ASSERT_TRUE(OpenOtherTrackFile(files, ui, dir.path(), "BALLADE", 2));
    piece.currentTrack = 1;
    // Points at a record the file does not have, to show that the explicit record numbers 2 and 3
    // decide what is read and that the load leaves the pointer alone.
    piece.itemPointer[1] = 7;
    ItemRecord entry;
    ASSERT_TRUE(LoadItem(piece, files, ui, entry, WhichTrackFile::Other, 2));
    EXPECT_EQ(entry.noteName, "F#");
    EXPECT_EQ(piece.itemPointer[1], 7);
    ASSERT_TRUE(LoadItem(piece, files, ui, entry, WhichTrackFile::Other, 3));
    EXPECT_EQ(entry, EndMarkerRecord());

    // A title that is not one directory name, or a missing title directory.
    for (const char* bad : {"../SONATA", "A/B", ".."}) {
        ScriptedUi ui2;
        EXPECT_FALSE(OpenOtherTrackFile(files, ui2, dir.path(), bad, 1)) << bad;
        ASSERT_EQ(ui2.messages.size(), 1u);
        EXPECT_EQ(ui2.messages[0].icon, MsgIcon::Exclamation);
        // rfind with position 0 tests for a prefix. The blank after the number matters: without
        // it, the check for Error 2 would also match Error 22.
        EXPECT_EQ(ui2.messages[0].text.rfind("Error 22 ", 0), 0u) << ui2.messages[0].text;
    }
    ScriptedUi ui3;
    EXPECT_FALSE(OpenOtherTrackFile(files, ui3, dir.path(), "MISSING", 1));
    ASSERT_EQ(ui3.messages.size(), 1u);
    EXPECT_EQ(ui3.messages[0].text.rfind("Error 2 ", 0), 0u);
    // After the failed open, BALLADE must no longer be readable as the other title, or an item of
    // the wrong piece would be loaded.
    EXPECT_FALSE(LoadItem(piece, files, ui3, entry, WhichTrackFile::Other, 1));
}

TEST(TrackRecordOperations, FailuresGoToShowError) {
    TempDir dir;
    Piece piece = OpenPiece(dir, "SONATA");
    // The title directory replaced by a file: the track file cannot be opened.
    std::filesystem::remove_all(piece.titleDirectory);
    WriteFile(piece.titleDirectory, "not a directory");
    OpenTrackFiles files;
    ScriptedUi ui;
    // Each of the three calls reports its own failure, so three messages are expected. A failed
    // store must leave unsavedChanges false, and a failed load must leave entry as it was.
    EXPECT_FALSE(OpenTrackFile(piece, files, ui));
    EXPECT_FALSE(StoreItem(piece, files, ui, {"C", "4", "q", "0", "64", "1"}));
    EXPECT_FALSE(piece.unsavedChanges);
    ItemRecord entry{"KEEP", "", "", "", "", ""};
    EXPECT_FALSE(LoadItem(piece, files, ui, entry));
    EXPECT_EQ(entry.noteName, "KEEP");
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.text.rfind("Error 20 ", 0), 0u) << m.text;
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    }
}
