/*
 * Turns a picture's list of shapes into the text of an SVG document. Add appends a shape and hands
 * it back for the caller to fill in; PictureSvg later walks the shapes in order and writes one
 * element for each, with the helpers above it formatting numbers, colours, text and coordinate
 * pairs. Since SVG paints in document order, later shapes cover earlier ones.
 */
#include "platform/picture.h"

#include <cstdio>
#include <sstream>

namespace {

// One decimal, dropped when it is zero: 2.5 stays 2.5, while 2 is printed as 2.0 and cut to 2.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Red 255, green 128, blue 0 gives #ff8000; with the terminating zero that fills the eight bytes
// exactly.
std::string Colour(const TColour& c) {
    if (c.none) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Goes through the input once, so an ampersand it writes is not escaped again. The cast to
// unsigned keeps the bytes of UTF-8 letters, which would be negative where char is signed and be
// dropped as control bytes. Line breaks are dropped too.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control bytes have no place in XML text.
                if ((unsigned char)c >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

// Takes the values as x, y pairs: 1, 2, 3, 4 becomes 1,2 3,4. An odd value left at the end is
// ignored.
std::string Points(const std::vector<double>& p) {
    std::string out;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        if (!out.empty()) out += ' ';
        out += Number(p[i]) + "," + Number(p[i + 1]);
    }
    return out;
}

}  // namespace

TPicture::TShape& TPicture::Add(TKind kind, std::vector<double> points, const std::string& role) {
    TShape shape;
    shape.kind = kind;
    shape.points = std::move(points);
    shape.role = role;
    shapes.push_back(std::move(shape));
    return shapes.back();
}

std::string PictureSvg(const TPicture& picture) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << picture.width << "\" height=\""
        << picture.height << "\" viewBox=\"0 0 " << picture.width << ' ' << picture.height
        << "\" font-family=\"sans-serif\">\n";
    // Written before the shapes so that it lies beneath them.
    if (!picture.background.none)
        out << "<rect width=\"100%\" height=\"100%\" fill=\"" << Colour(picture.background)
            << "\"/>\n";
    for (const TPicture::TShape& s : picture.shapes) {
        std::string paint = " stroke=\"" + Colour(s.stroke) + "\"";
        if (!s.stroke.none) paint += " stroke-width=\"" + Number(s.strokeWidth) + "\"";
        if (s.dashed) paint += " stroke-dasharray=\"4 3\"";
        paint += " fill=\"" + Colour(s.fill) + "\"";
        const std::string role = s.role.empty() ? "" : " class=\"" + Escaped(s.role) + "\"";
        // A shape without a full pair of coordinates is placed at 0, 0.
        const double x = s.points.size() >= 2 ? s.points[0] : 0;
        const double y = s.points.size() >= 2 ? s.points[1] : 0;
        switch (s.kind) {
            case TPicture::TKind::Line:
            case TPicture::TKind::Polyline:
                out << "<polyline" << role << " points=\"" << Points(s.points) << '"' << paint
                    << "/>\n";
                break;
            case TPicture::TKind::Polygon:
                out << "<polygon" << role << " points=\"" << Points(s.points) << '"' << paint
                    << "/>\n";
                break;
            case TPicture::TKind::Circle:
                out << "<circle" << role << " cx=\"" << Number(x) << "\" cy=\"" << Number(y)
                    << "\" r=\"" << Number(s.radius) << '"' << paint << "/>\n";
                break;
            case TPicture::TKind::Rect:
                out << "<rect" << role << " x=\"" << Number(x) << "\" y=\"" << Number(y)
                    << "\" width=\"" << Number(s.width) << "\" height=\"" << Number(s.height) << '"'
                    << paint << "/>\n";
                break;
            case TPicture::TKind::Text: {
                // Indexed by the anchor's number, so the order here must match that of its enum.
                static const char* const ANCHORS[] = {"start", "middle", "end"};
                // Text leaves out the common paint attributes, so it gets no outline; its stroke
                // colour serves only as the fill when no fill is set.
                out << "<text" << role << " x=\"" << Number(x) << "\" y=\"" << Number(y)
                    << "\" font-size=\"" << Number(s.fontPx) << "\" text-anchor=\""
                    << ANCHORS[int(s.anchor)] << '"' << (s.bold ? " font-weight=\"bold\"" : "")
                    << " fill=\"" << Colour(s.fill.none ? s.stroke : s.fill) << "\">"
                    << Escaped(s.text) << "</text>\n";
                break;
            }
        }
    }
    out << "</svg>\n";
    return out.str();
}
