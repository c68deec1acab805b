// klx export TITLE [--patch N] [--volume N] [--reverb N] [--division N]
//                  [--copyright TEXT] [--description TEXT]
//
// Writes the title as NAME.MID in its title directory, as File, Make .MID
// file does with OK in its options dialog: the fields start from what the
// previous file of the title holds (or the defaults), the options given
// replace them, and the same checks apply. Prints the path written.
#include <optional>
#include <ostream>

#include "cli/Commands.h"
#include "cli/TitleArg.h"
#include "midifile/MidExport.h"
#include "notation/Recalc.h"
#include "shell/Text.h"

namespace keyloom::cli {

namespace {

constexpr const char* kUsage =
    "Usage: klx export TITLE [--patch N] [--volume N] [--reverb N] [--division N] [--copyright TEXT] "
    "[--description TEXT]\n";

// The options given, as the texts they put in the dialog's fields.
struct ExportArguments {
    std::string title;
    std::optional<std::string> patch, volume, reverb, division, copyright, description;
};

struct NumberOption {
    const char* name;
    long long lo, hi;
    const char* meaning;
};
constexpr NumberOption kPatch{"--patch", 1, 128, "the General MIDI instrument"};
constexpr NumberOption kVolume{"--volume", 0, 127, "the channel volume"};
constexpr NumberOption kReverb{"--reverb", 0, 127, "the reverb depth"};
constexpr NumberOption kDivision{"--division", 1, 32767,
                                 "ticks per quarter note; larger plays faster"};

std::string RangeText(const NumberOption& o) {
    return std::string(o.name) + " takes a whole number from " + std::to_string(o.lo) + " to " +
           std::to_string(o.hi) + " (" + o.meaning + ")";
}

// The command line's UTF-8 as the Latin-1 bytes of a MIDI text; nullopt
// when the text holds a character Latin-1 does not have (or is not UTF-8).
std::optional<std::string> Utf8ToLatin1(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Parses the arguments; on a usage error prints it and returns the exit code.
std::optional<int> ParseArguments(Invocation& inv, ExportArguments& a) {
    struct Named {
        const char* name;
        std::optional<std::string>* value;
    };
    const Named named[] = {{"--patch", &a.patch},         {"--volume", &a.volume},
                           {"--reverb", &a.reverb},       {"--division", &a.division},
                           {"--copyright", &a.copyright}, {"--description", &a.description}};
    for (size_t i = 0; i < inv.args.size(); ++i) {
        const std::string& arg = inv.args[i];
        bool taken = false;
        for (const Named& n : named) {
            const std::string name = n.name;
            if (arg == name) {
                if (i + 1 >= inv.args.size()) {
                    inv.err << "klx: " << name << " needs a value\n" << kUsage;
                    return kExitUsage;
                }
                *n.value = inv.args[++i];
                taken = true;
            } else if (arg.rfind(name + "=", 0) == 0) {
                *n.value = arg.substr(name.size() + 1);
                taken = true;
            }
            if (taken) break;
        }
        if (taken) continue;
        if (arg.rfind("--", 0) == 0 || !a.title.empty()) {
            inv.err << "klx: export: unexpected argument '" << arg << "'\n" << kUsage;
            return kExitUsage;
        }
        a.title = arg;
    }
    if (a.title.empty()) {
        inv.err << kUsage;
        return kExitUsage;
    }
    return std::nullopt;
}

// Checks the values given before anything is opened; false after the message.
bool CheckArguments(Invocation& inv, ExportArguments& a) {
    const std::pair<const NumberOption*, std::optional<std::string>*> numbers[] = {
        {&kPatch, &a.patch}, {&kVolume, &a.volume}, {&kReverb, &a.reverb}, {&kDivision, &a.division}};
    for (const auto& [option, value] : numbers) {
        if (!*value) continue;
        auto n = ParseWhole(Trim(**value), option->lo, option->hi);
        if (!n) {
            inv.err << "klx: " << RangeText(*option) << ", not '" << **value << "'\n";
            return false;
        }
        **value = NumberText(*n);
    }
    const std::pair<const char*, std::optional<std::string>*> texts[] = {{"--copyright", &a.copyright},
                                                                         {"--description", &a.description}};
    for (const auto& [name, value] : texts) {
        if (!*value) continue;
        auto latin1 = Utf8ToLatin1(**value);
        if (!latin1) {
            inv.err << "klx: " << name << " holds a character that a MIDI file text cannot carry (Latin-1 only)\n";
            return false;
        }
        **value = *latin1;
    }
    if (a.copyright && a.copyright->size() > static_cast<size_t>(kMaxCopyrightLength)) {
        inv.err << "klx: --copyright takes at most " << kMaxCopyrightLength << " characters\n";
        return false;
    }
    return true;
}

// The message for a value read back from the previous file that the
// dialog's checks refuse, when no option replaced it.
std::string RefusedFieldText(MidFileField field, const MidFileOptions& o, const std::string& midPath) {
    const NumberOption* option = &kPatch;
    const std::string* value = &o.txtPatch;
    switch (field) {
        case MidFileField::Patch: break;
        case MidFileField::Volume: option = &kVolume; value = &o.txtVolume; break;
        case MidFileField::Reverb: option = &kReverb; value = &o.txtReverb; break;
        case MidFileField::MidTempo: option = &kDivision; value = &o.txtMidTempo; break;
    }
    return "the previous " + midPath + " gives " + (option->name + 2) + " " + *value + "; " + RangeText(*option);
}

int RunExport(Invocation& inv) {
    ExportArguments a;
    if (auto code = ParseArguments(inv, a)) return *code;
    if (!CheckArguments(inv, a)) return kExitStopped;

    CommandSession session(inv.err);
    if (!session.Open(a.title, inv)) return kExitStopped;

    std::string refused;
    const std::string midPath = MidFilePath(session.title.piece);
    // The dialog, answered from the command line: the fields as it would
    // show them, the options given typed into them, then OK.
    auto dialog = [&](MidFileOptions& o) {
        if (a.patch) o.txtPatch = *a.patch;
        if (a.volume) o.txtVolume = *a.volume;
        if (a.reverb) o.txtReverb = *a.reverb;
        if (a.division) o.txtMidTempo = *a.division;
        if (a.copyright) o.txtCopyright = *a.copyright;
        if (a.description) o.txtTitle = *a.description;
        if (auto field = CheckMidFileOptions(o)) {
            refused = RefusedFieldText(*field, o, midPath);
            return MidFileButton::Abort;
        }
        return MidFileButton::Ok;
    };
    const ExportResult r = MakeMidFile(session.title.piece, session.ui, dialog);
    switch (r.outcome) {
        case ExportOutcome::Written:
            inv.out << r.path << "\n";
            return kExitOk;
        case ExportOutcome::Aborted:
            if (!refused.empty()) inv.err << "klx: " << refused << "\n";
            return kExitStopped;
        default:
            return kExitStopped;  // the message is on the error stream
    }
}

}  // namespace

Subcommand ExportSubcommand() {
    return {"export",
            "export TITLE [--patch N] [--volume N] [--reverb N] [--division N] [--copyright TEXT] [--description TEXT]",
            "Writes the title as a Standard MIDI File in its title directory.", RunExport};
}

}  // namespace keyloom::cli
