#include "tools/match/matchscore.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

double Elo(double p) {
    const double elo = -400.0 * std::log10(1.0 / p - 1.0);
    // An even score prints as 0.0, not -0.0.
    return std::fabs(elo) < 0.05 ? 0.0 : elo;
}

// How the runner words each fault after "Black's engine " or "White's engine ": "ended
// (signal 6)", "ended before the game", "gave no move in 1100 ms" and so on; the longer of two
// that start alike comes first.
const struct {
    std::string_view start;
    TFault fault;
    bool beforeGame;
    bool quotesMove;
} FAULT_TEXTS[] = {
    {"ended before the game", TFault::Crash, true, false},
    {"ended", TFault::Crash, false, false},
    {"closed its pipes", TFault::Crash, false, false},
    {"did not answer isready", TFault::Hang, true, false},
    {"gave no move", TFault::Hang, false, false},
    {"gave an illegal move", TFault::Illegal, false, true},
    {"gave an ambiguous move", TFault::Illegal, false, true},
};

}  // namespace

std::string ScoreLine(const TMatchScore& score) {
    const int n = score.wins + score.draws + score.losses;
    const double p = n == 0 ? 0.5 : (score.wins + 0.5 * score.draws) / n;
    std::string line = "score " + std::to_string(score.wins) + "-" + std::to_string(score.draws) +
                       "-" + std::to_string(score.losses) + " " + Percent(n == 0 ? 0 : 100.0 * p) +
                       "% elo ";
    if (p <= 0 || p >= 1) return line + (p <= 0 ? "-inf" : "+inf") + " ±inf";
    line += Percent(Elo(p));
    // The spread of one game's points around the mean, and 1.96 standard errors of the mean.
    const double variance = (score.wins * (1 - p) * (1 - p) + score.draws * (0.5 - p) * (0.5 - p) +
                             score.losses * p * p) /
                            n;
    // Games that all ended alike show no spread, which bounds nothing.
    if (variance <= 0) return line + " ±inf";
    const double margin = 1.959964 * std::sqrt(variance / n);
    const double low = p - margin, high = p + margin;
    if (low <= 0 || high >= 1) return line + " ±inf";
    return line + " ±" + Percent((Elo(high) - Elo(low)) / 2);
}

std::string Quoted(std::string_view text) {
    std::string q;
    for (size_t i = 0; i < text.size() && i < MAX_QUOTED; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        q += c >= 0x20 && c < 0x7f ? char(c) : '?';
    }
    if (text.size() > MAX_QUOTED) q += "...";
    return q;
}

const char* ResultText(TOutcome outcome) {
    return outcome == TOutcome::BlackWins   ? "1-0"
           : outcome == TOutcome::WhiteWins ? "0-1"
                                            : "1/2-1/2";
}

bool ReadTermination(std::string_view termination, TFaultEnding& ending) {
    ending = TFaultEnding();
    for (const TPlayer s : {BLACK, WHITE}) {
        const std::string who = std::string(s == BLACK ? "Black" : "White") + "'s engine ";
        if (termination.substr(0, who.size()) != who) continue;
        ending.side = s;
        const std::string_view what = termination.substr(who.size());
        for (const auto& f : FAULT_TEXTS) {
            if (what.substr(0, f.start.size()) != f.start) continue;
            ending.fault = f.fault;
            ending.beforeGame = f.beforeGame;
            ending.quotesMove = f.quotesMove;
            ending.ambiguous = f.quotesMove && f.start.find("ambiguous") != std::string_view::npos;
            // The quoted move follows a blank; an empty move leaves none.
            if (f.quotesMove) {
                ending.move = what.substr(std::min(what.size(), f.start.size() + 1));
                ending.moveCut = ending.move.size() > MAX_QUOTED;
            }
            return true;
        }
        return false;
    }
    return true;
}

void PrintMatchReport(std::FILE* out, const TMatchScore& score, const TFaultCounts& faults) {
    for (int e = 0; e < 2; e++)
        std::fprintf(out, "engine %d: crashes %d, hangs %d, illegal moves %d\n", e + 1,
                     faults.counts[e][0], faults.counts[e][1], faults.counts[e][2]);
    std::fprintf(out, "%s\n", ScoreLine(score).c_str());
    std::fflush(out);
}
