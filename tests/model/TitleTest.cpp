/*
 * Runs the File operations, New, Open, Save and the save prompt, against a real temporary
 * directory with a scripted user. A title is a directory NAME.PLY in the data directory, holding
 * the settings file NAME.PLY and the track files NAME01, NAME02 and so on. The tests queue the
 * user's answers in ScriptedUi, call the operation, and then compare the messages, the piece and
 * the bytes on disk. Piece, shell and profile are shared by successive calls in a test, so what
 * one operation leaves behind is the starting point of the next.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "model/SettingsFile.h"
#include "model/Title.h"
#include "model/TrackFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::ReadFile;
using keyloom::test::ScriptedUi;
using keyloom::test::TempDir;
using keyloom::test::WriteFile;

namespace {

// A program's worth of state for the File operations, in a temporary directory.
struct Fixture {
    // Members are initialised in the order they are declared. The directory must come before the
    // profile, whose path lies in it, and ctx comes after the objects it is built from.
    TempDir dir;
    Profile profile{dir / "profile.ini"};
    ShellState shell;
    ScriptedUi ui;
    Piece piece;
    // The newest path goes in front, and duplicates are kept so that a second call would be
    // noticed.
    std::vector<std::string> recent;
    int recalcRuns = 0;
    std::string recalcSelection;
    // Both callbacks capture this, so the context is tied to this one fixture object.
    TitleContext ctx{ui, shell, profile, [this](const std::string& p) { recent.insert(recent.begin(), p); },
                     [this](Piece& pc) { return FakeRecalc(pc); }};

    Fixture() {
        // The data directory is named but not created; the operations or the test's own WriteFile
        // calls have to bring it into being.
        shell.dataDirectory = dir / "data";
        // These defaults come from a still empty profile. A test that writes keys later and then
        // opens a title must read them again, as the test of zero fields does.
        piece.defaults = ReadSettingDefaults(profile);
    }

    // Stands in for Recalc: every record before the end marker becomes a
    // quarter note of 9000 ticks with the record's pitch from its dynamics.
    bool FakeRecalc(Piece& pc) {
        ++recalcRuns;
        recalcSelection = pc.trackSelection;
        // Leaves the piece marked as changed, so the tests can see that OpenTitle clears the mark
        // after it has saved the rebuilt settings.
        pc.unsavedChanges = true;
        for (int t = 1; t <= pc.settings.numberOfTracks; ++t) {
            // The selection string counts from 0 and the tracks from 1, so track t is character t
            // - 1.
            if (pc.trackSelection[static_cast<size_t>(t - 1)] != '1') continue;
            auto f = TrackFile::Open(TrackFilePath(pc, t));
            // A track without a file, or with an empty one, is passed over and keeps its count of
            // 0.
            if (!f || f->Empty()) continue;
            pc.currentTrack = t;
            // StoreTiming appends at itemPointer, so it has to go back to 1 for the records to
            // land from the first position on.
            pc.itemPointer[t] = 1;
            for (int n = 1;; ++n) {
                ItemRecord r = f->Read(n);
                // The end marker is the loop's one exit, so every track file a test writes has to
                // finish with it.
                if (r.noteName.rfind("END", 0) == 0) break;
                StoreTiming(pc, ui, {9000, 60, std::stoi(r.dynamics), std::stoi(r.bar)});
                // Set after each stored record, so the end marker is not counted.
                pc.itemCount[t] = static_cast<int16_t>(n);
            }
        }
        return true;
    }

    // New with the given answers to the name box.
    bool New(std::initializer_list<std::optional<std::string>> names) {
        // Each answer serves one showing of the name box, and an empty optional stands for Cancel.
        for (const auto& n : names) ui.inputs.push_back(n);
        return NewTitle(piece, ctx);
    }
};

// Pitch, duration and bar all depend on the position, so an item that is lost or moved shows in
// the comparisons. The items are appended at the track's itemPointer; the helper assumes that the
// track is still empty, since the count it sets is just the number added.
void StoreItems(Piece& piece, ScriptedUi& ui, int track, int count) {
    piece.currentTrack = track;
    for (int p = 1; p <= count; ++p) StoreTiming(piece, ui, {9000.0 + p, 60 + p, 64, p});
    piece.itemCount[track] = static_cast<int16_t>(count);
}

}  // namespace

TEST(SettingDefaults, BuiltInsAndProfileKeys) {
    TempDir dir;
    Profile profile(dir / "profile.ini");
    SettingDefaults d = ReadSettingDefaults(profile);
    EXPECT_EQ(d.itemsPerTrack, 2000);
    EXPECT_EQ(d.numberOfTracks, 16);
    EXPECT_EQ(d.adjustmentFactor, 2);
    EXPECT_EQ(d.delay, 2090);
    EXPECT_EQ(d.activeSense, 2196);
    EXPECT_EQ(d.tempoAdjustment, 9000);

    // "Nts" holds the items per track, "Actsen" the active sense and "Temadj" the tempo
    // adjustment.
    ASSERT_TRUE(profile.Write("KLX", "Nts", "500"));
    ASSERT_TRUE(profile.Write("KLX", "Tracks", "4"));
    ASSERT_TRUE(profile.Write("KLX", "Adjustment Factor", "3"));
    ASSERT_TRUE(profile.Write("KLX", "Delay", "100"));
    ASSERT_TRUE(profile.Write("KLX", "Actsen", "1000"));
    // 120000 does not fit in 16 bits, so the tempo adjustment has to be held and read as a wider
    // number.
    ASSERT_TRUE(profile.Write("KLX", "Temadj", "120000"));
    Piece piece;
    LoadSettingDefaults(piece, profile);
    // Loading fills both the stored defaults and the current settings of the piece.
    EXPECT_EQ(piece.defaults.tempoAdjustment, 120000);
    EXPECT_EQ(piece.settings.itemsPerTrack, 500);
    EXPECT_EQ(piece.settings.numberOfTracks, 4);
    EXPECT_EQ(piece.settings.adjustmentFactor, 3);
    EXPECT_EQ(piece.settings.delay, 100);
    EXPECT_EQ(piece.settings.activeSense, 1000);
    EXPECT_EQ(piece.settings.tempoAdjustment, 120000);

    // An empty or non-numeric key keeps the built-in value.
    ASSERT_TRUE(profile.Write("KLX", "Nts", ""));
    // Each key falls back on its own; an unreadable one does not disturb the others.
    ASSERT_TRUE(profile.Write("KLX", "Delay", "fast"));
    d = ReadSettingDefaults(profile);
    EXPECT_EQ(d.itemsPerTrack, 2000);
    EXPECT_EQ(d.delay, 2090);
}

TEST(SavePrompt, AsksOnlyWithChangesAndAName) {
    Fixture f;
    ASSERT_TRUE(f.New({"SONATA"}));
    f.piece.unsavedChanges = true;
    f.ui.answers.push_back(MsgResult::No);
    // True means that the caller may go on. Answering No also clears the mark, and without writing
    // a file.
    EXPECT_TRUE(SavePrompt(f.piece, f.ctx));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, "Do you wish to save the changes to SONATA?");
    EXPECT_EQ(f.ui.messages[0].title, "Save File");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Stop);
    EXPECT_EQ(f.ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(f.piece.unsavedChanges);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "data/SONATA.PLY/SONATA.PLY"));

    // The answer queue is empty by now, and no second message appears because the mark was
    // cleared.
    EXPECT_TRUE(SavePrompt(f.piece, f.ctx));  // nothing to save: no question
    EXPECT_EQ(f.ui.messages.size(), 1u);

    f.piece.unsavedChanges = true;
    f.ui.answers.push_back(MsgResult::Yes);
    EXPECT_TRUE(SavePrompt(f.piece, f.ctx));
    EXPECT_FALSE(f.piece.unsavedChanges);
    EXPECT_TRUE(std::filesystem::exists(f.dir / "data/SONATA.PLY/SONATA.PLY"));
}

TEST(NewTitle, CreatesTheDirectoryAndSizesTheModel) {
    Fixture f;
    ASSERT_TRUE(f.profile.Write("KLX", "Tracks", "4"));
    ASSERT_TRUE(f.profile.Write("KLX", "Nts", "50"));
    // Values of an earlier title, which New has to replace with the defaults instead of carrying
    // them over.
    f.piece.settings.description = "from before";
    f.piece.settings.tempo = "120";
    ASSERT_FALSE(std::filesystem::exists(f.shell.dataDirectory));
    // The answer is trimmed and put in capitals, so "  sonata " becomes SONATA. The data directory
    // does not exist yet and is made along with the title's own.
    ASSERT_TRUE(f.New({"  sonata "}));
    ASSERT_EQ(f.ui.prompts.size(), 1u);
    EXPECT_EQ(f.ui.prompts[0], "Enter name of new file (no Extension)|Directory is " + f.shell.dataDirectory);
    EXPECT_TRUE(std::filesystem::is_directory(f.dir / "data/SONATA.PLY"));
    EXPECT_TRUE(std::filesystem::is_empty(f.dir / "data/SONATA.PLY"));  // no file written yet
    EXPECT_EQ(f.ui.titleLabel, "SONATA");
    EXPECT_EQ(f.piece.titleName, "SONATA");
    EXPECT_EQ(f.piece.titleDirectory, f.dir / "data/SONATA.PLY");
    EXPECT_EQ(f.piece.settingsPath, f.dir / "data/SONATA.PLY/SONATA.PLY");
    // The list receives the path of the settings file, although that file is first written by a
    // save.
    EXPECT_EQ(f.recent, std::vector<std::string>{f.piece.settingsPath});
    EXPECT_TRUE(f.piece.titleOpen);
    EXPECT_FALSE(f.piece.unsavedChanges);
    EXPECT_EQ(f.piece.settings.tempo, "60");
    EXPECT_EQ(f.piece.settings.description, "");
    EXPECT_EQ(f.piece.settings.numberOfTracks, 4);
    EXPECT_EQ(f.piece.settings.itemsPerTrack, 50);
    EXPECT_EQ(f.piece.settings.tempoAdjustment, 9000);
    EXPECT_TRUE(f.piece.tablesAllocated);
    // The sizes come from the profile keys written above, not from the defaults the fixture read
    // when it was built.
    EXPECT_EQ(f.piece.AllocatedTracks(), 4);
    EXPECT_EQ(f.piece.AllocatedPositions(), 50);
    EXPECT_EQ(f.ui.trackCounts.size(), 4u);
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(NewTitle, ExistingTitleIsRefusedAndTheNameAskedAgain) {
    Fixture f;
    std::filesystem::create_directories(f.dir / "data/SONATA.PLY");
    // The first name meets the existing directory and is refused, and the second goes through in
    // the same call.
    ASSERT_TRUE(f.New({"SONATA", "BALLADE"}));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, "This title already exists");
    EXPECT_EQ(f.ui.messages[0].title, "MKDIR");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(f.ui.messages[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(f.ui.prompts.size(), 2u);
    EXPECT_EQ(f.piece.titleName, "BALLADE");
}

TEST(NewTitle, NamesThatAreNotOneDirectoryNameAreAskedAgain) {
    // Separators would lead to another directory, a leading dot or a dot inside the name is
    // refused, and so is a control character such as the tab.
    for (const char* bad : {"../EVIL", "A/B", ".HIDDEN", "..", "MY.SONG", "TAB\tNAME"}) {
        Fixture f;
        ASSERT_TRUE(f.New({bad, "GOOD"})) << bad;
        ASSERT_EQ(f.ui.messages.size(), 1u) << bad;
        EXPECT_EQ(f.ui.messages[0].text, kBadTitleNameText);
        EXPECT_EQ(f.ui.messages[0].title, "New File");
        EXPECT_EQ(f.ui.prompts.size(), 2u);
        EXPECT_EQ(f.piece.titleName, "GOOD");
        // Nothing but the good title was made.
        std::vector<std::string> made;
        // The whole data directory is listed, so a directory made for the refused name would be
        // found under whatever name it got.
        for (const auto& e : std::filesystem::directory_iterator(f.dir / "data"))
            made.push_back(e.path().filename().string());
        EXPECT_EQ(made, std::vector<std::string>{"GOOD.PLY"}) << bad;
        // "../EVIL" would have ended up here, beside the data directory.
        EXPECT_FALSE(std::filesystem::exists(f.dir / "EVIL.PLY"));
    }
    Fixture f;
    // 64 characters is the longest accepted name; the one with 65 is asked for again.
    ASSERT_TRUE(f.New({std::string(65, 'A'), std::string(64, 'B')}));
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kBadTitleNameText});
}

TEST(NewTitle, CancelOrEmptyAnswerEndsIt) {
    // Cancel, an empty answer and one that is empty after trimming all end New in silence, with no
    // title opened.
    for (std::optional<std::string> answer : {std::optional<std::string>{}, std::optional<std::string>{""},
                                              std::optional<std::string>{"   "}}) {
        Fixture f;
        EXPECT_FALSE(f.New({answer}));
        EXPECT_FALSE(f.piece.titleOpen);
        EXPECT_TRUE(f.ui.messages.empty());
        EXPECT_TRUE(f.recent.empty());
    }
}

TEST(NewTitle, FailureToCreateIsReportedAndTheNameAskedAgain) {
    Fixture f;
    // The data directory is a file: nothing can be created under it.
    WriteFile(f.shell.dataDirectory, "x");
    // A failed creation leads back to the name box, so the second answer has to be Cancel to end
    // the call.
    EXPECT_FALSE(f.New({"SONATA", std::nullopt}));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(f.ui.messages[0].text.rfind("Error ", 0), 0u);
    EXPECT_EQ(f.ui.prompts.size(), 2u);
}

TEST(SaveTitle, SaveAndOpenRoundTrip) {
    Fixture f;
    ASSERT_TRUE(f.profile.Write("KLX", "Tracks", "3"));
    ASSERT_TRUE(f.profile.Write("KLX", "Nts", "40"));
    ASSERT_TRUE(f.New({"SONATA"}));
    f.piece.settings.tempo = "72";
    f.piece.settings.description = "Rondo, \"alla turca\"\r\nthird movement";
    // Fifteen items pass the limit of thirteen groups per line, and track 2 is left empty between
    // two filled ones.
    StoreItems(f.piece, f.ui, 1, 15);
    StoreItems(f.piece, f.ui, 3, 2);
    f.piece.unsavedChanges = true;
    ASSERT_TRUE(SaveTitle(f.piece, f.ctx));
    EXPECT_FALSE(f.piece.unsavedChanges);
    // The hint shows the save while it runs and is emptied afterwards.
    EXPECT_EQ(f.ui.hintLines, (std::vector<std::string>{"Saving File SONATA...", ""}));
    EXPECT_EQ(f.ui.key(), "Located in Directory " + f.shell.dataDirectory);
    EXPECT_FALSE(f.ui.busy);

    const std::string bytes = ReadFile(f.dir / "data/SONATA.PLY/SONATA.PLY");
    const std::string line1 = "\"72\",2196,\"" + f.shell.dataDirectory +
                              "\",\"Rondo, 'alla turca'\r\nthird movement\",\"N\",2090,9000,3,40,2\r\n";
    ASSERT_EQ(bytes.substr(0, line1.size()), line1);
    std::string groups;
    for (int p = 1; p <= 15; ++p) {
        groups += FormatItemGroup(1, 60 + p, 9000 + p, 64, p);
        // Track 1 gives lines of 13 and 2 groups, and track 3 then starts a line of its own.
        if (p == 13 || p == 15) groups += "\r\n";
    }
    groups += FormatItemGroup(3, 61, 9001, 64, 1) + FormatItemGroup(3, 62, 9002, 64, 2) + "\r\n";
    EXPECT_EQ(bytes.substr(line1.size()), groups);

    // Opened by a program that had another title open before.
    Fixture g;
    // The second fixture has its own directory and an open title with items on track 2, so
    // leftovers of the earlier title would be seen after opening.
    ASSERT_TRUE(g.New({"OTHER"}));
    StoreItems(g.piece, g.ui, 2, 5);
    g.ui.files.push_back(f.dir / "data/SONATA.PLY/SONATA.PLY");
    // Without a path as third argument OpenTitle asks with the file dialog, which takes the queued
    // path.
    ASSERT_TRUE(OpenTitle(g.piece, g.ctx));
    EXPECT_EQ(g.ui.fileFilters, std::vector<std::string>{"Midi Files (*.PLY)|*.PLY|All Files (*.*)|*.*"});
    EXPECT_EQ(g.piece.titleName, "SONATA");
    EXPECT_EQ(g.piece.titleDirectory, f.dir / "data/SONATA.PLY");
    EXPECT_EQ(g.piece.settingsPath, f.dir / "data/SONATA.PLY/SONATA.PLY");
    EXPECT_EQ(g.recent.front(), g.piece.settingsPath);
    EXPECT_EQ(g.ui.titleLabel, "SONATA");
    // Opening moves the data directory to the parent of the opened title, here from the second
    // fixture's directory to the first one's.
    EXPECT_EQ(g.shell.dataDirectory, f.dir / "data");
    EXPECT_EQ(g.ui.caption, "Keyloom - Current File Directory: " + (f.dir / "data"));
    EXPECT_TRUE(g.piece.titleOpen);
    EXPECT_FALSE(g.piece.unsavedChanges);
    EXPECT_EQ(g.piece.settings.tempo, "72");
    EXPECT_EQ(g.piece.settings.description, "Rondo, 'alla turca'\r\nthird movement");
    EXPECT_EQ(g.piece.settings.numberOfTracks, 3);
    EXPECT_EQ(g.piece.settings.itemsPerTrack, 40);
    EXPECT_EQ(g.piece.AllocatedTracks(), 3);
    EXPECT_EQ(g.piece.itemCount[1], 15);
    EXPECT_EQ(g.piece.itemCount[2], 0);
    EXPECT_EQ(g.piece.itemCount[3], 2);
    // After loading, the pointer stands one past the last item, as if the items had just been
    // stored.
    EXPECT_EQ(g.piece.itemPointer[1], 16);
    for (int p = 1; p <= 15; ++p) {
        EXPECT_EQ(g.piece.pitchCode(1, p), 60 + p);
        EXPECT_EQ(g.piece.duration(1, p), 9000 + p);
        EXPECT_EQ(g.piece.velocity(1, p), 64);
        EXPECT_EQ(g.piece.barNumber(1, p), p);
    }
    EXPECT_EQ(g.piece.duration(2, 1), 0);  // nothing of OTHER is left
    EXPECT_EQ(g.ui.trackCounts[1], "15");
    EXPECT_EQ(g.ui.trackCounts[3], "2");
    EXPECT_FALSE(g.ui.busy);
    EXPECT_TRUE(g.ui.messages.empty());

    // Saving the opened title again gives the same bytes.
    ASSERT_TRUE(SaveTitle(g.piece, g.ctx));
    EXPECT_EQ(ReadFile(f.dir / "data/SONATA.PLY/SONATA.PLY"), bytes);
}

TEST(SaveTitle, WithoutOpenTitle) {
    Fixture f;
    EXPECT_FALSE(SaveTitle(f.piece, f.ctx));
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, "No file has yet been opened");
    EXPECT_EQ(f.ui.messages[0].title, "   ");
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Exclamation);
}

TEST(SaveTitle, FailedSaveKeepsChangesAndTheOldFile) {
    Fixture f;
    ASSERT_TRUE(f.New({"SONATA"}));
    // Three items keep this first save well below the limit of 1000 bytes set later.
    StoreItems(f.piece, f.ui, 1, 3);
    ASSERT_TRUE(SaveTitle(f.piece, f.ctx));
    const std::string settings = f.dir / "data/SONATA.PLY/SONATA.PLY";
    const std::string before = ReadFile(settings);

    // A save that runs out of room (the file-size limit stands in for a full
    // disk, and holds for root too).
    StoreItems(f.piece, f.ui, 2, 200);
    f.piece.unsavedChanges = true;
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG and the
    // save can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Just the soft limit is lowered, so it can be raised again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are back, so that no
    // assertion can leave the test with the limit still in force.
    const bool saved = SaveTitle(f.piece, f.ctx);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text.rfind("Error 27 ", 0), 0u) << f.ui.messages[0].text;  // EFBIG
    EXPECT_EQ(f.ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(f.piece.unsavedChanges);
    EXPECT_EQ(ReadFile(settings), before);
    EXPECT_EQ(f.ui.hint(), "");
    EXPECT_FALSE(f.ui.busy);
    // No temporary file is left behind.
    int entries = 0;
    // Counts the entries of the title directory; the old settings file has to be the single one.
    for (const auto& e : std::filesystem::directory_iterator(f.dir / "data/SONATA.PLY")) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(SaveTitle, ReadOnlyFolderLeavesTheOldFileWhole) {
    // Permission bits do not hold root back, so the save would succeed and the test would prove
    // nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    Fixture f;
    ASSERT_TRUE(f.New({"SONATA"}));
    ASSERT_TRUE(SaveTitle(f.piece, f.ctx));
    const std::string settings = f.dir / "data/SONATA.PLY/SONATA.PLY";
    const std::string before = ReadFile(settings);
    // Without write permission on the folder no new file can be made in it and none renamed into
    // place. The failure is reported as error 13, EACCES.
    std::filesystem::permissions(f.dir / "data/SONATA.PLY", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
    StoreItems(f.piece, f.ui, 1, 3);
    f.piece.unsavedChanges = true;
    EXPECT_FALSE(SaveTitle(f.piece, f.ctx));
    EXPECT_TRUE(f.piece.unsavedChanges);
    EXPECT_EQ(ReadFile(settings), before);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text.rfind("Error 13 ", 0), 0u);
}

TEST(SaveTitle, TitleDirectoryReplacedByAFile) {
    Fixture f;
    ASSERT_TRUE(f.New({"SONATA"}));
    // This removal works because New leaves the title directory empty; std::filesystem::remove
    // refuses a directory with contents.
    std::filesystem::remove(f.dir / "data/SONATA.PLY");
    WriteFile(f.dir / "data/SONATA.PLY", "in the way");
    f.piece.unsavedChanges = true;
    EXPECT_FALSE(SaveTitle(f.piece, f.ctx));
    EXPECT_TRUE(f.piece.unsavedChanges);
    EXPECT_EQ(ReadFile(f.dir / "data/SONATA.PLY"), "in the way");
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text.rfind("Error 20 ", 0), 0u) << f.ui.messages[0].text;  // ENOTDIR

    // The save prompt keeps the title when its save fails: New does not go on.
    f.ui.answers.push_back(MsgResult::Yes);
    f.ui.inputs.push_back("BALLADE");
    EXPECT_FALSE(NewTitle(f.piece, f.ctx));
    EXPECT_EQ(f.piece.titleName, "SONATA");
    EXPECT_TRUE(f.piece.unsavedChanges);
    EXPECT_EQ(f.ui.prompts.size(), 1u);  // only the first New asked for a name
}

TEST(OpenTitle, TrackFileChosenRebuildsTheSettingsFile) {
    Fixture f;
    const std::string dir = f.dir / "data/SONATA.PLY";
    // Track 1 with two items, track 3 with one; an old settings file with a description.
    WriteFile(dir + "/SONATA01",
              EncodeItemRecord({"C", "4", "q", "0", "64", "1"}) + EncodeItemRecord({"D", "4", "q", "0", "70", "1"}) +
                  EncodeItemRecord(EndMarkerRecord()));
    WriteFile(dir + "/SONATA03", EncodeItemRecord({"R", "0", "h", "0", "0", "2"}) + EncodeItemRecord(EndMarkerRecord()));
    // Each number and text here differs from the defaults, so anything taken over from the old
    // file would show in the checks below.
    WriteFile(dir + "/SONATA.PLY", "\"90\",1,\"/x\",\"old\",\"N\",1,1,2,10,7\r\n");
    f.piece.settings.adjustmentFactor = 9;  // left from an earlier title

    // Choosing the file of any track opens the title as a whole: the settings file is built anew
    // from all track files.
    f.ui.files.push_back(dir + "/SONATA03");
    ASSERT_TRUE(OpenTitle(f.piece, f.ctx));
    EXPECT_EQ(f.recalcRuns, 1);
    // All sixteen tracks of the default count are selected, not the two named in the old settings
    // file.
    EXPECT_EQ(f.recalcSelection, std::string(16, '1'));
    EXPECT_EQ(f.piece.settingsPath, dir + "/SONATA.PLY");
    EXPECT_EQ(f.recent, std::vector<std::string>{dir + "/SONATA.PLY"});
    EXPECT_EQ(f.piece.titleName, "SONATA");
    EXPECT_TRUE(f.piece.titleOpen);
    // FakeRecalc set this mark, so it is clear because the rebuilt settings were saved.
    EXPECT_FALSE(f.piece.unsavedChanges);
    EXPECT_EQ(f.piece.settings.tempo, "60");
    EXPECT_EQ(f.piece.settings.description, "");
    EXPECT_EQ(f.piece.settings.adjustmentFactor, 2);
    EXPECT_EQ(f.piece.itemCount[1], 2);
    EXPECT_EQ(f.piece.itemCount[3], 1);
    EXPECT_EQ(f.piece.velocity(1, 2), 70);
    EXPECT_EQ(f.shell.dataDirectory, f.dir / "data");
    EXPECT_EQ(ReadFile(dir + "/SONATA.PLY"),
              "\"60\",2196,\"" + (f.dir / "data") + "\",\"\",\"N\",2090,9000,16,2000,2\r\n" +
                  FormatItemGroup(1, 60, 9000, 64, 1) + FormatItemGroup(1, 60, 9000, 70, 1) + "\r\n" +
                  FormatItemGroup(3, 60, 9000, 0, 2) + "\r\n");
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(OpenTitle, FileOutsideATitleDirectoryIsInvalid) {
    Fixture f;
    ASSERT_TRUE(f.New({"SONATA"}));
    StoreItems(f.piece, f.ui, 1, 2);
    const std::string before = f.piece.settingsPath;
    // One file lies outside any title directory, one in a subdirectory of a title and one loose
    // with another extension.
    for (const std::string& path : {f.dir / "LOOSE.PLY", f.dir / "data/SONATA.PLY/sub/X.PLY", f.dir / "notes.txt"}) {
        // The contents are valid, so it is the place of the file that leads to the refusal.
        WriteFile(path, "\"60\",2196,\"\",\"\",\"N\",2090,9000,16,2000,2\r\n");
        // A new ui for each path makes the message count start at 0. The piece, shell and recent
        // list stay those of the fixture, so damage from any round would remain visible.
        ScriptedUi ui;
        TitleContext ctx{ui, f.shell, f.profile, f.ctx.putOnRecentList, f.ctx.recalc};
        ui.files.push_back(path);
        EXPECT_FALSE(OpenTitle(f.piece, ctx)) << path;
        ASSERT_EQ(ui.messages.size(), 1u) << path;
        EXPECT_EQ(ui.messages[0].text, "Invalid Directory");
        EXPECT_EQ(ui.messages[0].title, "");
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
        // The open title stays open as it was.
        EXPECT_TRUE(f.piece.titleOpen);
        EXPECT_EQ(f.piece.settingsPath, before);
        EXPECT_EQ(f.piece.itemCount[1], 2);
        // The single entry is the one New made.
        EXPECT_EQ(f.recent.size(), 1u);
    }
}

TEST(OpenTitle, CancelAndMissingFile) {
    Fixture f;
    // No file is queued, which the scripted dialog treats as Cancel.
    EXPECT_FALSE(OpenTitle(f.piece, f.ctx));  // cancelled: silent
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_EQ(f.ui.fileFilters.size(), 1u);
    // From the recent-titles list: no dialog; a missing file goes to ShowError.
    EXPECT_FALSE(OpenTitle(f.piece, f.ctx, f.dir / "data/GONE.PLY/GONE.PLY"));
    EXPECT_EQ(f.ui.fileFilters.size(), 1u);
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text.rfind("Error 2 ", 0), 0u);
    EXPECT_FALSE(f.piece.titleOpen);
}

TEST(OpenTitle, EmptySettingsFileOpensWithDefaults) {
    Fixture f;
    ASSERT_TRUE(f.New({"OLD"}));
    f.piece.settings.description = "old";
    f.piece.settings.tempo = "100";
    f.piece.settings.itemsPerTrack = 30;
    StoreItems(f.piece, f.ui, 1, 4);
    WriteFile(f.dir / "data/EMPTY.PLY/EMPTY.PLY", "");
    ASSERT_TRUE(OpenTitle(f.piece, f.ctx, f.dir / "data/EMPTY.PLY/EMPTY.PLY"));
    EXPECT_EQ(f.piece.titleName, "EMPTY");
    // The whole record is compared, so every value of the title OLD has to be gone.
    EXPECT_EQ(f.piece.settings, PieceSettings{});  // the stored defaults, tempo "60"
    EXPECT_TRUE(f.piece.tablesAllocated);
    // The tables are sized from the defaults, 16 by 2000, not from the 30 items of the earlier
    // title.
    EXPECT_EQ(f.piece.AllocatedTracks(), 16);
    EXPECT_EQ(f.piece.AllocatedPositions(), 2000);
    EXPECT_EQ(f.piece.itemCount[1], 0);
    EXPECT_EQ(f.piece.duration(1, 1), 0);
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(OpenTitle, ZeroFieldsTakeTheStoredDefaults) {
    Fixture f;
    ASSERT_TRUE(f.profile.Write("KLX", "Tracks", "5"));
    // Opening takes the defaults held in the piece, so the new track count has to be read into
    // them first.
    f.piece.defaults = ReadSettingDefaults(f.profile);
    WriteFile(f.dir / "data/S.PLY/S.PLY", "\"80\",0,\"/old\",\"d\",\"N\",0,0,0,0,0\r\n");
    ASSERT_TRUE(OpenTitle(f.piece, f.ctx, f.dir / "data/S.PLY/S.PLY"));
    const PieceSettings& s = f.piece.settings;
    EXPECT_EQ(s.tempo, "80");
    EXPECT_EQ(s.savedDirectory, "/old");
    // A 0 in the file means that the value is not set and the default takes its place; the tempo
    // and the directory have text and are kept.
    EXPECT_EQ(s.activeSense, 2196);
    EXPECT_EQ(s.delay, 2090);
    EXPECT_EQ(s.tempoAdjustment, 9000);
    EXPECT_EQ(s.numberOfTracks, 5);
    EXPECT_EQ(s.itemsPerTrack, 2000);
    EXPECT_EQ(s.adjustmentFactor, 2);
}

TEST(OpenTitle, FullTrackStopsTheLoadAndCountsWhatFits) {
    Fixture f;
    std::string bytes = "\"60\",2196,\"\",\"\",\"N\",2090,9000,2,5,2\r\n";
    // Six groups for a track of five positions. The fifth store fills the track and raises the
    // capacity flag, which stops the load.
    for (int p = 1; p <= 6; ++p) bytes += FormatItemGroup(2, 60, 100, 64, 1);
    bytes += "\r\n";
    WriteFile(f.dir / "data/FULL.PLY/FULL.PLY", bytes);
    ASSERT_TRUE(OpenTitle(f.piece, f.ctx, f.dir / "data/FULL.PLY/FULL.PLY"));
    // The message appears once, so the sixth group was not tried.
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{CapacityMessage(2)});
    // The flag is cleared after the load, so that it does not stop later work on the title.
    EXPECT_FALSE(f.piece.capacityReached);
    // The count takes in the four groups stored before the one that raised the flag.
    EXPECT_EQ(f.piece.itemCount[2], 4);
    EXPECT_FALSE(f.ui.busy);

    // A group of a track the title does not have is an error.
    Fixture g;
    // Tracks 0 and 7 both lie outside the title's two tracks. The load stops at the first of them,
    // which is why there is one message, error 22 or EINVAL, and the valid group before it is
    // kept.
    WriteFile(g.dir / "data/BAD.PLY/BAD.PLY",
              "\"60\",2196,\"\",\"\",\"N\",2090,9000,2,5,2\r\n" + FormatItemGroup(1, 60, 100, 64, 1) +
                  FormatItemGroup(0, 60, 100, 64, 1) + "\r\n" + FormatItemGroup(7, 60, 100, 64, 1) + "\r\n");
    ASSERT_TRUE(OpenTitle(g.piece, g.ctx, g.dir / "data/BAD.PLY/BAD.PLY"));
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].text.rfind("Error 22 ", 0), 0u);
    EXPECT_EQ(g.piece.itemCount[1], 1);
    EXPECT_EQ(g.piece.duration(0, 1), 0);  // row 0 stays zero
}

TEST(OpenTitle, SettingsThatCannotBeSizedLeaveNoTitleOpen) {
    Fixture f;
    ASSERT_TRUE(f.New({"OLD"}));
    // 40 tracks are more than the tables can hold, which allow 16.
    WriteFile(f.dir / "data/HUGE.PLY/HUGE.PLY", "\"60\",2196,\"\",\"\",\"N\",2090,9000,40,2000,2\r\n");
    EXPECT_FALSE(OpenTitle(f.piece, f.ctx, f.dir / "data/HUGE.PLY/HUGE.PLY"));
    EXPECT_EQ(f.ui.texts(), std::vector<std::string>{kOutOfMemoryText});
    // Unlike a file in the wrong place, this one is refused after the earlier title has been given
    // up, so OLD is not open either and the tables are gone.
    EXPECT_FALSE(f.piece.titleOpen);
    EXPECT_FALSE(f.piece.tablesAllocated);
    EXPECT_EQ(f.piece.AllocatedTracks(), 0);
}

TEST(DeleteTitle, OnlyTellsHowToDelete) {
    Fixture f;
    // With no title open, the first call gives the same message as a save would.
    DeleteTitle(f.piece, f.ui);
    ASSERT_TRUE(f.New({"SONATA"}));
    DeleteTitle(f.piece, f.ui);
    ASSERT_EQ(f.ui.messages.size(), 2u);
    EXPECT_EQ(f.ui.messages[0].text, "No file has yet been opened");
    EXPECT_EQ(f.ui.messages[1].text,
              "Use your file manager to delete an individual track, the '.PLY' file, or the entire folder.");
    EXPECT_EQ(f.ui.messages[1].title, "Delete File");
    EXPECT_EQ(f.ui.messages[1].icon, MsgIcon::Information);
    // Nothing is removed from disk; the user is just told where to do it.
    EXPECT_TRUE(std::filesystem::exists(f.dir / "data/SONATA.PLY"));
}

TEST(LocateTitle, FindsTheTitleDirectory) {
    // The work is done on the text of the path, so these directories need not exist.
    auto a = LocateTitle("/d/SONATA.PLY/SONATA03");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->titleDirectory, "/d/SONATA.PLY");
    EXPECT_EQ(a->directoryTitle, "SONATA");
    EXPECT_EQ(a->fileName, "SONATA03");
    // The last title directory counts when the data directory lies in another one.
    auto b = LocateTitle("/old/X.PLY/titles/B.PLY/B.PLY");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->titleDirectory, "/old/X.PLY/titles/B.PLY");
    // Without a slash at the end the last part counts as the file name, and its parent "/d" is not
    // a title directory.
    EXPECT_FALSE(LocateTitle("/d/SONATA.PLY"));
    // The title directory has to be the direct parent of the file; one further up does not count.
    EXPECT_FALSE(LocateTitle("/d/A.PLY/sub/B.PLY"));
    // The slash at the end makes the last part the directory, and the file name is then empty.
    auto dir = LocateTitle("/d/SONATA.PLY/");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->fileName, "");
}
