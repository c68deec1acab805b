/*
 * Tests how a title argument is resolved and how the recalc and info commands behave, using real
 * files in a temporary directory. The fixture writes two track files but no settings file, and
 * commands run inside the test process through cli::RunKlx with their output caught in strings.
 * The command tests therefore begin with a recalc, which leaves the settings file that later steps
 * read or compare. Durations are in ticks, a quarter note being 9000.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "cli/TitleArg.h"
#include "model/SettingsFile.h"
#include "model/TrackFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

using namespace keyloom;
using keyloom::test::ReadFile;
using keyloom::test::ScriptedUi;
using keyloom::test::TempDir;
using keyloom::test::WriteFile;

namespace {

// Builds the bytes of a whole track file: the encoded records followed by the END marker, which
// the item counts in the tests leave out.
std::string Records(std::initializer_list<ItemRecord> records) {
    std::string out;
    for (const auto& r : records) out += EncodeItemRecord(r);
    return out + EncodeItemRecord(EndMarkerRecord());
}

// A data directory with SONATA (tracks 1 and 2, no settings file yet) and
// its own profile.
struct CliFixture {
    // Must stay ahead of data, whose initialiser uses it; members are initialised in the order
    // they are declared.
    TempDir dir;
    std::string data = dir / "data";
    CliFixture() {
        // The environment belongs to the whole process, so the final 1 (overwrite) is needed to
        // replace the path left by an earlier fixture.
        setenv("KEYLOOM_PROFILE", (dir / "profile.ini").c_str(), 1);
        // Both tracks last 27000 ticks: a quarter and a half are 9000 + 18000, and the dotted half
        // rest on track 2 is 18000 * 1.5. InfoCommand relies on this balance.
        WriteFile(data + "/SONATA.PLY/SONATA01",
                  Records({{"C", "4", "q", "0", "64", "1"}, {"E", "4", "h", "0", "70", "1"}}));
        WriteFile(data + "/SONATA.PLY/SONATA02", Records({{"R", "0", "h.", "0", "0", "1"}}));
    }
    // Replaces out and err on every call, so checks see the text of the latest run alone.
    int Run(std::vector<std::string> args, std::string& out, std::string& err) {
        std::ostringstream o, e;
        int rc = cli::RunKlx(args, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
};

}  // namespace

TEST(ResolveTitleArgument, DirectoryFileOrNameUnderTheDataDirectory) {
    TempDir dir;
    const std::string data = dir / "data";
    WriteFile(data + "/SONATA.PLY/SONATA.PLY", "");
    std::filesystem::create_directories(data + "/BARE.PLY");  // no settings file yet
    std::filesystem::create_directories(data + "/plain");
    const std::string settings = data + "/SONATA.PLY/SONATA.PLY";
    // Paths and bare names must all lead to the same settings path, with ".." folded away and
    // "sonata" giving the spelling on disk. BARE resolves although its settings file does not
    // exist; the existing directory "plain", which has no .PLY ending, gives a message.
    struct Case {
        std::string arg;
        std::string expected;  // "" for a message
    } cases[] = {
        {data + "/SONATA.PLY", settings},
        {data + "/SONATA.PLY/", settings},
        {settings, settings},
        {data + "/SONATA.PLY/../SONATA.PLY", settings},
        {"SONATA", settings},
        {"sonata", settings},
        {"SONATA.PLY", settings},
        {"BARE", data + "/BARE.PLY/BARE.PLY"},
        {data + "/plain", ""},
        {"MISSING", ""},
        {"../data/SONATA", ""},  // a name is never a path under the data directory
        {"..", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto r = cli::ResolveTitleArgument(c.arg, data);
        if (c.expected.empty()) {
            EXPECT_FALSE(r.has_value()) << c.arg << " -> " << (r ? *r : "");
        } else {
            ASSERT_TRUE(r.has_value()) << c.arg << ": " << r.error();
            EXPECT_EQ(*r, c.expected) << c.arg;
        }
    }
}

// The callback stands in for the real recalculation: it counts its runs and checks that all
// sixteen tracks are selected. It computes no timing, so the rebuilt file is expected to hold a
// single line.
TEST(OpenTitleForCommand, RebuildsAMissingSettingsFile) {
    CliFixture f;
    ScriptedUi ui;
    std::ostringstream err;
    cli::CommandTitle title;
    int runs = 0;
    auto recalc = [&](Piece& p) {
        ++runs;
        EXPECT_EQ(p.trackSelection, std::string(16, '1'));
        return true;
    };
    Profile profile(f.dir / "profile.ini");
    ASSERT_TRUE(cli::OpenTitleForCommand("SONATA", f.data, profile, ui, err, title, recalc));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(title.piece.titleOpen);
    EXPECT_EQ(title.piece.settingsPath, f.data + "/SONATA.PLY/SONATA.PLY");
    EXPECT_EQ(ReadFile(f.data + "/SONATA.PLY/SONATA.PLY"),
              "\"60\",2196,\"" + f.data + "\",\"\",\"N\",2090,9000,16,2000,2\r\n");

    cli::CommandTitle other;
    EXPECT_FALSE(cli::OpenTitleForCommand("NOPE", f.data, profile, ui, err, other, recalc));
    EXPECT_NE(err.str().find("klx: no title NOPE"), std::string::npos);
}

// The first run saves one group per item: C and E of track 1, then the rest of track 2. That makes
// groups[1] the half note with 18000 ticks and groups[2] the first of track 2.
TEST(RecalcCommand, RecalculatesAndSaves) {
    CliFixture f;
    std::string out, err;
    ASSERT_EQ(f.Run({"recalc", "SONATA", "--data-dir", f.data}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("track 1: 2 items, total 27000"), std::string::npos) << out;
    EXPECT_NE(out.find("track 2: 1 items, total 27000"), std::string::npos) << out;
    const SettingsFileContent saved = ParseSettingsFile(ReadFile(f.data + "/SONATA.PLY/SONATA.PLY"));
    ASSERT_EQ(saved.groups.size(), 3u);
    EXPECT_EQ(saved.groups[1].duration, 18000);
    EXPECT_EQ(saved.groups[2].track, 2);

    // Only the chosen tracks: track 1 changes on disk, its timing follows; track 2 is kept.
    WriteFile(f.data + "/SONATA.PLY/SONATA01", Records({{"C", "4", "w", "0", "64", "1"}}));
    // Passing the directory itself makes --data-dir unnecessary. Track 1 is now one whole note, 4
    // * 9000 = 36000, so two groups remain, the second being the kept one of track 2.
    ASSERT_EQ(f.Run({"recalc", f.data + "/SONATA.PLY", "--tracks", "1"}, out, err), 0) << err;
    EXPECT_EQ(out.find("track 2"), std::string::npos);
    const SettingsFileContent again = ParseSettingsFile(ReadFile(f.data + "/SONATA.PLY/SONATA.PLY"));
    ASSERT_EQ(again.groups.size(), 2u);
    EXPECT_EQ(again.groups[0].duration, 36000);
    EXPECT_EQ(again.groups[1].track, 2);
}

TEST(RecalcCommand, DataErrorAndUsage) {
    CliFixture f;
    std::string out, err;
    ASSERT_EQ(f.Run({"recalc", "SONATA", "--data-dir", f.data}, out, err), 0) << err;
    const std::string before = ReadFile(f.data + "/SONATA.PLY/SONATA.PLY");
    // Two valid rests come before the Cb, which is not an accepted note name, so the message must
    // point at item 3 and the settings file must stay byte for byte as it was.
    WriteFile(f.data + "/SONATA.PLY/SONATA02",
              Records({{"R", "0", "q", "0", "0", "1"}, {"R", "0", "q", "0", "0", "1"}, {"Cb", "4", "q", "0", "64", "1"}}));
    EXPECT_EQ(f.Run({"recalc", "SONATA", "--data-dir", f.data}, out, err), 1);
    EXPECT_NE(err.find("Error in data on Track 2, Item 3"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(f.data + "/SONATA.PLY/SONATA.PLY"), before);  // not saved

    // Usage errors return 2, unlike data errors and unknown titles, which return 1. The loop
    // copies each list because it appends to it, and the appended options also guarantee that
    // args[1] exists for the one-word commands.
    for (std::vector<std::string> args : {std::vector<std::string>{"recalc"},
                                          {"recalc", "SONATA", "--tracks", "0"},
                                          {"recalc", "SONATA", "--tracks", "1,x"},
                                          {"recalc", "SONATA", "--tracks"},
                                          {"recalc", "SONATA", "EXTRA"},
                                          {"info"},
                                          {"info", "SONATA", "--xml"}}) {
        args.push_back("--data-dir");
        args.push_back(f.data);
        EXPECT_EQ(f.Run(args, out, err), 2) << args[1];
    }
    EXPECT_EQ(f.Run({"recalc", "MISSING", "--data-dir", f.data}, out, err), 1);
}

TEST(InfoCommand, SettingsCountsTotalsAndBalance) {
    CliFixture f;
    std::string out, err;
    ASSERT_EQ(f.Run({"recalc", "SONATA", "--data-dir", f.data}, out, err), 0) << err;
    ASSERT_EQ(f.Run({"info", "SONATA", "--data-dir", f.data}, out, err), 0) << err;
    EXPECT_NE(out.find("Title: SONATA\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Tempo Adjustment: 9000\n"), std::string::npos);
    // The columns are track, item count and track total.
    EXPECT_NE(out.find("    1      2  27000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("    2      1  27000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("The tracks are in balance."), std::string::npos);

    // Track 2 one quarter shorter: out of balance; JSON output.
    WriteFile(f.data + "/SONATA.PLY/SONATA02", Records({{"R", "0", "h", "0", "0", "1"}}));
    // The track file was changed behind the settings file, so a recalc has to come before info can
    // report the new total: 18000 against 27000 on track 1.
    ASSERT_EQ(f.Run({"recalc", "SONATA", "--data-dir", f.data}, out, err), 0) << err;
    ASSERT_EQ(f.Run({"info", "SONATA", "--json", "--data-dir", f.data}, out, err), 0) << err;
    EXPECT_NE(out.find("\"title\": \"SONATA\""), std::string::npos) << out;
    EXPECT_NE(out.find("{\"track\": 2, \"itemCount\": 1, \"trackTotal\": 18000}"), std::string::npos) << out;
    EXPECT_NE(out.find("\"inBalance\": false"), std::string::npos);
}
