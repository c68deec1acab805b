/*
 * Converts export settings to the texts of the dialog fields and back. MidFileOptionsFor fills the
 * texts, SpinMidTempo steps one of them, and ApplyMidFileChoice parses them after running
 * CheckMidFileOptions itself. The settings change only when all four numbers pass.
 */
#include "midifile/MidFileOptions.h"

#include <cmath>

#include "shell/Text.h"

namespace keyloom {

namespace {

// A NaN fails both comparisons and is therefore refused.
bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Applied after the range check, so 127.4 is refused, not rounded to 127; 64.5 becomes 65.
int Nearest(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

MidFileOptions MidFileOptionsFor(const ExportSettings& s, const std::string& description) {
    MidFileOptions o;
    o.txtMidTempo = NumberText(s.exportDivision);
    o.txtPatch = NumberText(s.exportPatch);
    o.txtReverb = NumberText(s.exportReverb);
    o.txtVolume = NumberText(s.exportVolume);
    o.txtCopyright = s.exportCopyright.empty() ? std::string("Copyright \xA9 ") : s.exportCopyright;
    std::string title;
    for (size_t i = 0; i < description.size(); ++i) {
        // Only the pair is replaced; a lone CR or LF is copied as it is.
        if (description[i] == '\r' && i + 1 < description.size() && description[i + 1] == '\n') {
            title.push_back(' ');
            ++i;
        } else {
            title.push_back(description[i]);
        }
    }
    o.txtTitle = title;
    return o;
}

void SpinMidTempo(MidFileOptions& options, int step) {
    const double v = NumericValue(options.txtMidTempo);
    if (!std::isfinite(v)) return;
    // Rounds before stepping, so 4500.6 goes up to 4502. No range is applied here: 1 steps down to
    // 0, which OK then refuses.
    options.txtMidTempo = NumberText(std::llround(v) + step);
}

std::optional<MidFileField> CheckMidFileOptions(const MidFileOptions& o) {
    if (!Within(NumericValue(o.txtPatch), 1, 128)) return MidFileField::Patch;
    if (!Within(NumericValue(o.txtReverb), 0, 127)) return MidFileField::Reverb;
    if (!Within(NumericValue(o.txtVolume), 0, 127)) return MidFileField::Volume;
    if (!Within(NumericValue(o.txtMidTempo), 1, kMaxDivision)) return MidFileField::MidTempo;
    return std::nullopt;
}

std::string MidFileDialogResult(MidFileButton button) { return button == MidFileButton::Abort ? kAbortResult : ""; }

std::optional<ExportTexts> ApplyMidFileChoice(MidFileButton button, const MidFileOptions& o, ExportSettings& s) {
    switch (button) {
        case MidFileButton::Abort: return std::nullopt;
        // Empty texts, not nullopt: the export goes on without them.
        case MidFileButton::Cancel: return ExportTexts{};
        case MidFileButton::Ok: break;
    }
    if (CheckMidFileOptions(o)) return std::nullopt;
    s.exportDivision = Nearest(NumericValue(o.txtMidTempo));
    s.exportPatch = Nearest(NumericValue(o.txtPatch));
    s.exportReverb = Nearest(NumericValue(o.txtReverb));
    s.exportVolume = Nearest(NumericValue(o.txtVolume));
    return ExportTexts{o.txtCopyright, o.txtTitle};
}

}  // namespace keyloom
