/*
 * Checks the arguments of the recalc subcommand, opens the title through a CommandSession,
 * recalculates the chosen tracks and saves the result. The track list is parsed before the title
 * is opened, but comparing its numbers with the title's own track count has to wait until the
 * piece is loaded. The choice travels in piece.trackSelection as a string with one '0' or '1' for
 * each track, so it must be set before RecalcSelected runs. Saving comes only after a successful
 * recalculation, and the totals are printed last.
 */
#include <ostream>

#include "cli/Commands.h"
#include "cli/TitleArg.h"
#include "model/Title.h"
#include "notation/Recalc.h"
#include "shell/Text.h"

namespace keyloom::cli {

namespace {

// "1,3,5" as track numbers; false when a part is not a whole number from 1 to 16.
bool ParseTrackList(const std::string& text, std::vector<int>& tracks) {
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The part is trimmed first, so "1, 3" is accepted as well as "1,3".
        auto n = ParseWhole(Trim(part), 1, kMaxTracks);
        if (!n) return false;
        tracks.push_back(static_cast<int>(*n));
        if (comma == std::string::npos) return true;
        // After a trailing comma start equals text.size(), where substr is still valid and yields
        // an empty part, so the loop runs once more.
        start = comma + 1;
    }
}

int RunRecalc(Invocation& inv) {
    std::string titleArg, trackText;
    bool haveTracks = false;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        if (a == "--tracks" || a.rfind("--tracks=", 0) == 0) {
            if (a == "--tracks") {
                if (i + 1 >= inv.args.size()) {
                    inv.err << "klx: --tracks needs a list of track numbers, such as 1,3,5\n";
                    return kExitUsage;
                }
                trackText = inv.args[++i];
            } else {
                // The prefix "--tracks=" is 9 characters long, so "--tracks=1,3" leaves "1,3".
                trackText = a.substr(9);
            }
            // Kept apart from the text so that "--tracks=" with nothing after it still goes
            // through ParseTrackList and does not count as an absent option.
            haveTracks = true;
        } else if (a.rfind("--", 0) == 0 || !titleArg.empty()) {
            inv.err << "klx: recalc: unexpected argument '" << a << "'\nUsage: klx recalc TITLE [--tracks 1,3,5]\n";
            return kExitUsage;
        } else {
            titleArg = a;
        }
    }
    if (titleArg.empty()) {
        inv.err << "Usage: klx recalc TITLE [--tracks 1,3,5]\n";
        return kExitUsage;
    }
    std::vector<int> tracks;
    if (haveTracks && !ParseTrackList(trackText, tracks)) {
        inv.err << "klx: --tracks takes track numbers from 1 to 16 separated by commas, such as 1,3,5\n";
        return kExitUsage;
    }

    CommandSession session(inv.err);
    if (!session.Open(titleArg, inv)) return kExitStopped;
    Piece& piece = session.title.piece;
    const int count = piece.settings.numberOfTracks;
    std::string selection = haveTracks ? std::string(static_cast<size_t>(count), '0') : AllTracks(count);
    for (int t : tracks) {
        // The parser only limits numbers to kMaxTracks; a title may have fewer, and this test
        // keeps the index below inside the string.
        if (t > count) {
            inv.err << "klx: " << piece.titleName << " has " << count << " tracks; there is no track " << t << "\n";
            return kExitUsage;
        }
        // Track numbers start at 1 and string positions at 0: "1,3" in a title of four tracks
        // gives "1010". A repeated number sets the same '1' again.
        selection[static_cast<size_t>(t - 1)] = '1';
    }

    piece.trackSelection = selection;
    piece.currentOperation = "mnuFilRecalc";
    if (!session.RecalcSelected(piece)) return kExitStopped;  // the message is on the error stream
    TitleContext ctx{session.ui, session.title.shell, session.profile, {},
                     [&session](Piece& p) { return session.RecalcSelected(p); }};
    if (!SaveTitle(piece, ctx)) return kExitStopped;

    for (int t = 1; t <= count; ++t) {
        if (selection[static_cast<size_t>(t - 1)] != '1') continue;
        inv.out << "track " << t << ": " << piece.itemCount[t] << " items, total " << TrackTotal(piece, t) << "\n";
    }
    inv.out << "saved " << piece.settingsPath << "\n";
    return kExitOk;
}

}  // namespace

Subcommand RecalcSubcommand() {
    return {"recalc", "recalc TITLE [--tracks 1,3,5]",
            "Recalculates the tracks of a title (all by default) from its track files and saves it.", RunRecalc};
}

}  // namespace keyloom::cli
