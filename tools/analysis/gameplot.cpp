#include "tools/analysis/gameplot.h"

#include <algorithm>
#include <cmath>

#include "record/details.h"

namespace {

// The scores drawn reach five men either way; more, and a win, are drawn at the edge.
const int PLOT_EDGE = 500;

const TColour AXIS{90, 90, 90};
const TColour GRID{220, 220, 220};
const TColour LINE{40, 70, 140};
const TColour BLACK_AREA{150, 155, 170};
const TColour WHITE_AREA{225, 228, 236};
const TColour POINT{40, 70, 140};
const TColour MARK_COLOURS[] = {{230, 160, 0}, {230, 100, 0}, {200, 20, 20}};

int MarkLevel(const char* mark) {
    const std::string m = mark;
    return m == "?!" ? 0 : m == "?" ? 1 : m == "??" ? 2 : -1;
}

std::string Name(const TPdnGame& game, const char* tag) {
    const std::string* v = game.Tag(tag);
    return v == nullptr || v->empty() || *v == "?" ? std::string(tag) : *v;
}

}  // namespace

TPicture GamePlot(const TPdnGame& game, const TGameAnalysis& analysis, int width, int height) {
    TPicture p;
    p.width = width;
    p.height = height;
    const double left = 56, right = 16, top = 40, bottom = 44;
    const double plotW = std::max(1.0, width - left - right);
    const double plotH = std::max(1.0, height - top - bottom);
    const size_t n = analysis.moves.size();
    auto px = [&](size_t ply) { return left + plotW * (n == 0 ? 0.5 : double(ply) / double(n)); };
    auto py = [&](int score) {
        const int s = std::clamp(score, -PLOT_EDGE, PLOT_EDGE);
        return top + plotH / 2 - plotH / 2 * double(s) / PLOT_EDGE;
    };

    // Title: the players, Black first as Black moves first, and the occasion (event, site,
    // round, date) as far as it is known.
    std::string title = Name(game, "Black") + " (Black) - " + Name(game, "White") + " (White)";
    const std::string occasion = OccasionText(DetailsOfTags(game.tags));
    if (!occasion.empty()) title += ", " + occasion;
    // Long names are cut so that the title fits (about 8 pixels a letter).
    const size_t room = size_t(std::max(10, width / 9));
    if (title.size() > room) title = title.substr(0, room - 3) + "...";
    TPicture::TShape& t = p.Add(TPicture::TKind::Text, {width / 2.0, 24}, "title");
    t.text = title;
    t.fontPx = 15;
    t.bold = true;
    t.anchor = TPicture::TAnchor::Middle;

    // Grid and score labels, a man apart.
    for (int s = -PLOT_EDGE; s <= PLOT_EDGE; s += 100) {
        TPicture::TShape& g = p.Add(TPicture::TKind::Line, {left, py(s), left + plotW, py(s)});
        g.stroke = s == 0 ? AXIS : GRID;
        TPicture::TShape& l = p.Add(TPicture::TKind::Text, {left - 6, py(s) + 4}, "score-label");
        l.text = s == 0 ? "0" : (s > 0 ? "+" : "-") + std::to_string(std::abs(s) / 100);
        l.fontPx = 11;
        l.anchor = TPicture::TAnchor::End;
        l.fill = AXIS;
    }
    // Which way is whose; a win is drawn on the edge of its side.
    for (const bool up : {true, false}) {
        TPicture::TShape& side =
            p.Add(TPicture::TKind::Text, {left + 6, up ? top + 14 : top + plotH - 6}, "side-label");
        side.text = up ? "Black ahead (a win at the top)" : "White ahead (a win at the bottom)";
        side.fontPx = 11;
        side.fill = AXIS;
    }
    TPicture::TShape& frame = p.Add(TPicture::TKind::Rect, {left, top});
    frame.width = plotW;
    frame.height = plotH;
    frame.stroke = AXIS;

    // The score from Black's side after each move; before the first, the start's.
    std::vector<double> line;
    std::vector<int> black(n + 1, 0);
    TPlayer mover = game.initialSide;
    if (n > 0) black[0] = mover == BLACK ? analysis.moves[0].before : -analysis.moves[0].before;
    for (size_t i = 0; i < n; i++) {
        const int after = analysis.moves[i].after;
        black[i + 1] = mover == BLACK ? after : -after;
        mover = Other(mover);
    }
    // Black's lead shaded dark, White's light, each between the line and the zero line.
    for (const bool blackSide : {true, false}) {
        std::vector<double> area{px(0), py(0)};
        for (size_t i = 0; i <= n; i++) {
            area.push_back(px(i));
            area.push_back(py(blackSide ? std::max(black[i], 0) : std::min(black[i], 0)));
        }
        area.push_back(px(n));
        area.push_back(py(0));
        TPicture::TShape& a = p.Add(TPicture::TKind::Polygon, area, "area");
        a.stroke.none = true;
        a.fill = blackSide ? BLACK_AREA : WHITE_AREA;
    }
    for (size_t i = 0; i <= n; i++) {
        line.push_back(px(i));
        line.push_back(py(black[i]));
    }
    TPicture::TShape& l = p.Add(TPicture::TKind::Polyline, line, "score");
    l.stroke = LINE;
    l.strokeWidth = 2;

    // Move numbers: a tick at each numbered move, no more than about a dozen labels.
    const size_t fullMoves = (n + (game.initialSide == WHITE ? 1 : 0) + 1) / 2;
    size_t step = 1;
    while (fullMoves / step > 12) step = step == 1 ? 2 : step == 2 ? 5 : step * 2;
    for (size_t number = 1; number <= std::max<size_t>(fullMoves, 1); number++) {
        if (number != 1 && number % step != 0) continue;
        // The ply after which move `number` has been made by the first side of it.
        const size_t ply = game.initialSide == BLACK ? 2 * number - 1 : 2 * number - 2;
        if (ply > n) break;
        const double x = px(ply);
        TPicture::TShape& tick = p.Add(TPicture::TKind::Line, {x, top + plotH, x, top + plotH + 4});
        tick.stroke = AXIS;
        TPicture::TShape& label = p.Add(TPicture::TKind::Text, {x, top + plotH + 16}, "move-label");
        label.text = std::to_string(number);
        label.fontPx = 11;
        label.anchor = TPicture::TAnchor::Middle;
        label.fill = AXIS;
    }
    TPicture::TShape& axis =
        p.Add(TPicture::TKind::Text, {left + plotW / 2, double(height) - 8}, "axis-title");
    axis.text = "move";
    axis.fontPx = 11;
    axis.anchor = TPicture::TAnchor::Middle;
    axis.fill = AXIS;

    // A point for every move; the marked ones larger, in the colour of their mark.
    for (size_t i = 0; i < n; i++) {
        const int level = MarkLevel(analysis.moves[i].mark);
        TPicture::TShape& c = p.Add(TPicture::TKind::Circle, {px(i + 1), py(black[i + 1])},
                                    level < 0 ? "move" : std::string("move marked"));
        c.radius = level < 0 ? 2 : 4.5;
        c.fill = level < 0 ? POINT : MARK_COLOURS[level];
        c.stroke = level < 0 ? POINT : TColour{255, 255, 255};
    }

    // The legend of the marks.
    static const char* const NAMES[] = {"?! inaccuracy", "? mistake", "?? blunder"};
    double x = left;
    for (int k = 0; k < 3; k++) {
        TPicture::TShape& dot = p.Add(TPicture::TKind::Circle, {x + 5, double(height) - 12});
        dot.radius = 4.5;
        dot.fill = MARK_COLOURS[k];
        dot.stroke.none = true;
        TPicture::TShape& name = p.Add(TPicture::TKind::Text, {x + 13, double(height) - 8});
        name.text = NAMES[k];
        name.fontPx = 11;
        name.fill = AXIS;
        x += 100;
    }
    return p;
}

std::string PlotPath(const std::string& path, int number, bool several) {
    if (!several) return path;
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const size_t at =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, at) + "-" + std::to_string(number) + path.substr(at);
}
