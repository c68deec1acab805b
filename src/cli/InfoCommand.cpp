/*
 * Shows one title as text or, with --json, as a JSON object. RunInfo checks the arguments, opens
 * the title through a CommandSession, compares the track totals and then writes either form from
 * the same values. The title's texts are Latin-1, so they pass through Latin1ToUtf8, Json or
 * OneLine on the way out, while numbers are written directly.
 */
#include <cstdio>
#include <ostream>

#include "cli/Commands.h"
#include "cli/TitleArg.h"
#include "notation/Recalc.h"

namespace keyloom::cli {

namespace {

// Titles hold Latin-1 bytes; the terminal and JSON get UTF-8.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and pass
    // the test for ASCII.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes are enough for all of Latin-1: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 |
            // 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Returns the text as a JSON string with its quotes. Escaping byte by byte after the conversion
// works because both bytes of a converted character are 0x80 or higher and so match none of the
// escapes.
std::string Json(const std::string& latin1) {
    std::string out = "\"";
    for (char ch : Latin1ToUtf8(latin1)) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One line for the terminal: line breaks of a description shown as " / ".
std::string OneLine(const std::string& latin1) {
    std::string out;
    for (size_t i = 0; i < latin1.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF writes the separator, so the pair gives one
        // " / ". A lone CR or LF gives one too.
        if (latin1[i] == '\r' && i + 1 < latin1.size() && latin1[i + 1] == '\n') continue;
        out += (latin1[i] == '\r' || latin1[i] == '\n') ? std::string(" / ") : std::string(1, latin1[i]);
    }
    return Latin1ToUtf8(out);
}

int RunInfo(Invocation& inv) {
    std::string titleArg;
    bool json = false;
    // --json may stand before or after the title; a second title or another option is a usage
    // error, found before any title is opened.
    for (const auto& a : inv.args) {
        if (a == "--json") {
            json = true;
        } else if (a.rfind("--", 0) == 0 || !titleArg.empty()) {
            inv.err << "klx: info: unexpected argument '" << a << "'\nUsage: klx info TITLE [--json]\n";
            return kExitUsage;
        } else {
            titleArg = a;
        }
    }
    if (titleArg.empty()) {
        inv.err << "Usage: klx info TITLE [--json]\n";
        return kExitUsage;
    }

    CommandSession session(inv.err);
    if (!session.Open(titleArg, inv)) return kExitStopped;
    const Piece& piece = session.title.piece;
    const PieceSettings& s = piece.settings;
    // The settings may name more tracks than are allocated; the smaller count keeps the loops
    // below within the allocated ones.
    const int tracks = std::min<int>(s.numberOfTracks, piece.AllocatedTracks());

    // In balance: every track with a non-zero total has the same total.
    bool inBalance = true;
    // 0 means that no total has been taken yet, which cannot clash with a real one because zero
    // totals are skipped. Totals of 0, 90000 and 90000 are in balance, 90000 and 89640 are not,
    // and a title whose totals are all zero counts as in balance.
    long long reference = 0;
    for (int t = 1; t <= tracks; ++t) {
        const long long total = TrackTotal(piece, t);
        if (total == 0) continue;
        if (reference == 0) reference = total;
        else if (total != reference) inBalance = false;
    }

    std::ostream& o = inv.out;
    if (json) {
        o << "{\n  \"title\": " << Json(piece.titleName) << ",\n  \"settingsPath\": " << Json(piece.settingsPath)
          << ",\n  \"settings\": {\n    \"tempo\": " << Json(s.tempo) << ",\n    \"activeSense\": " << s.activeSense
          << ",\n    \"savedDirectory\": " << Json(s.savedDirectory) << ",\n    \"description\": "
          << Json(s.description) << ",\n    \"reservedFlag\": " << Json(s.reservedFlag)
          << ",\n    \"delay\": " << s.delay << ",\n    \"tempoAdjustment\": " << s.tempoAdjustment
          << ",\n    \"numberOfTracks\": " << s.numberOfTracks << ",\n    \"itemsPerTrack\": " << s.itemsPerTrack
          << ",\n    \"adjustmentFactor\": " << s.adjustmentFactor << "\n  },\n  \"tracks\": [";
        // The comma goes before each entry except the first, so none trails the last, and no
        // tracks leave a valid empty array.
        for (int t = 1; t <= tracks; ++t) {
            o << (t > 1 ? "," : "") << "\n    {\"track\": " << t << ", \"itemCount\": " << piece.itemCount[t]
              << ", \"trackTotal\": " << TrackTotal(piece, t) << "}";
        }
        o << "\n  ],\n  \"inBalance\": " << (inBalance ? "true" : "false") << "\n}\n";
        return kExitOk;
    }
    o << "Title: " << Latin1ToUtf8(piece.titleName) << "\n"
      << "Settings file: " << Latin1ToUtf8(piece.settingsPath) << "\n"
      << "Tempo: " << Latin1ToUtf8(s.tempo) << "\n"
      << "Active Sense: " << s.activeSense << "\n"
      << "Saved directory: " << Latin1ToUtf8(s.savedDirectory) << "\n"
      << "Description: " << OneLine(s.description) << "\n"
      << "Reserved flag: " << Latin1ToUtf8(s.reservedFlag) << "\n"
      << "Delay: " << s.delay << "\n"
      << "Tempo Adjustment: " << s.tempoAdjustment << "\n"
      << "Number of Tracks: " << s.numberOfTracks << "\n"
      << "Items Per Track: " << s.itemsPerTrack << "\n"
      << "Adjustment Factor: " << s.adjustmentFactor << "\n"
      << "Track  Items  Total\n";
    for (int t = 1; t <= tracks; ++t) {
        // Even the longest values fit: 11 characters for each int, 20 for the total, 4 spaces and
        // the line break make 47.
        char line[64];
        std::snprintf(line, sizeof line, "%5d  %5d  %lld\n", t, static_cast<int>(piece.itemCount[t]),
                      TrackTotal(piece, t));
        o << line;
    }
    o << (inBalance ? "The tracks are in balance.\n" : "The tracks are out of balance.\n");
    // Being out of balance is a result to report, not a failure, so the exit code is 0 here as in
    // the JSON form.
    return kExitOk;
}

}  // namespace

Subcommand InfoSubcommand() {
    return {"info", "info TITLE [--json]",
            "Shows a title's settings, its item counts and track totals, and whether the tracks are in balance.",
            RunInfo};
}

}  // namespace keyloom::cli
