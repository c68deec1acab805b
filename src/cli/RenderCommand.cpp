// klx render TITLE -o FILE.wav [--soundfont F]
//
// Renders the whole title through the built-in synthesizer (without any
// audio device) into a 44.1 kHz 16-bit stereo WAV file.
#include <cstdio>
#include <ostream>

#include "cli/Commands.h"
#include "cli/TitleArg.h"
#include "notation/Recalc.h"
#include "playback/MidiOutput.h"
#include "playback/Performance.h"
#include "playback/PlayRange.h"
#include "playback/Render.h"
#include "playback/TickEngine.h"

namespace keyloom::cli {

namespace {

constexpr const char* kUsage = "Usage: klx render TITLE -o FILE.wav [--soundfont F]\n";

// Argument faults return kExitUsage before the title is opened; a failure to open, prepare or
// render returns kExitStopped. The "wrote" line is printed only after RenderToWav has succeeded.
int RunRender(Invocation& inv) {
    std::string titleArg, wavPath, soundFont;
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& a = inv.args[i];
        // Each option only selects the string it fills; the common code below then takes the value
        // from the same argument or from the next one.
        std::string* target = nullptr;
        std::string inlineValue;
        bool hasInline = false;
        if (a == "-o" || a == "--output") {
            target = &wavPath;
        } else if (a.rfind("--output=", 0) == 0) {
            // "--output=" is 9 characters long and "--soundfont=" further down is 12, which gives
            // the two substr offsets.
            target = &wavPath, inlineValue = a.substr(9), hasInline = true;
        } else if (a == "--soundfont") {
            target = &soundFont;
        } else if (a.rfind("--soundfont=", 0) == 0) {
            target = &soundFont, inlineValue = a.substr(12), hasInline = true;
        } else if (a.rfind("-", 0) == 0 || !titleArg.empty()) {
            inv.err << "klx: render: unexpected argument '" << a << "'\n" << kUsage;
            return kExitUsage;
        } else {
            titleArg = a;
            // A title takes no value, so it must skip the value handling below, where target would
            // be null.
            continue;
        }
        if (hasInline) {
            *target = inlineValue;
        } else if (i + 1 < inv.args.size()) {
            *target = inv.args[++i];
        } else {
            // The index has not moved in this branch, so the message names the option that lacks
            // its value.
            inv.err << "klx: " << a << " needs a value\n" << kUsage;
            return kExitUsage;
        }
    }
    // This also catches an empty value such as "--output=", which the loop accepts.
    if (titleArg.empty() || wavPath.empty()) {
        inv.err << kUsage;
        return kExitUsage;
    }

    CommandSession session(inv.err);
    if (!session.Open(titleArg, inv)) return kExitStopped;
    Piece& piece = session.title.piece;
    piece.suppressionMask = AllTracks(piece.settings.numberOfTracks);
    WarnIfRecalcNeeded(piece, session.ui);
    // The engine input is built from the piece, so preparation and then the play range must be
    // applied to the piece before TickEngine is constructed.
    if (!PrepareForPlaying(piece, session.ui)) return kExitStopped;
    ApplyPlayRange(piece, PlayRange{});

    RenderOptions options;
    // A sound font named on the command line wins; the profile is searched only when none was
    // given.
    options.soundFont = soundFont.empty() ? FindSoundFont(session.profile) : soundFont;
    TickEngine engine(EngineInputFromPiece(piece));
    auto result = RenderToWav(engine, wavPath, options);
    if (!result) {
        inv.err << "klx: " << result.error().text << "\n";
        return kExitStopped;
    }
    char seconds[32];
    // snprintf is bounded by the buffer and ends the text with a null, so an extremely long number
    // would be cut short.
    std::snprintf(seconds, sizeof seconds, "%.2f", result->seconds());
    inv.out << "wrote " << wavPath << " (" << seconds << " s)\n";
    return kExitOk;
}

}  // namespace

Subcommand RenderSubcommand() {
    return {"render", "render TITLE -o FILE.wav [--soundfont F]",
            "Renders the title through the built-in synthesizer into a WAV file.", RunRender};
}

}  // namespace keyloom::cli
