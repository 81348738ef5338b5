#pragma once

#include <string>
#include <vector>

// A small vector picture (lines, shapes and text in pixel coordinates, y down) and its two
// file forms: SVG text, written here without Qt, and PNG, drawn by Qt without a display.
// Nothing of Qt shows in this header, so the tools that draw need not include it.

struct TColour {
    unsigned char r = 0, g = 0, b = 0;
    bool none = false;  // no paint at all
};

struct TPicture {
    enum class TKind { Line, Polyline, Polygon, Circle, Rect, Text };
    enum class TAnchor { Start, Middle, End };
    struct TShape {
        TKind kind = TKind::Line;
        std::vector<double> points;    // x, y pairs; a circle's centre, a rectangle's corner
        double radius = 0;             // circle
        double width = 0, height = 0;  // rectangle
        TColour stroke, fill{0, 0, 0, true};
        double strokeWidth = 1;
        bool dashed = false;
        std::string text;
        double fontPx = 12;
        TAnchor anchor = TAnchor::Start;
        bool bold = false;
        std::string role;  // an SVG class, so that readers can find the shapes of one kind
    };

    int width = 0, height = 0;
    TColour background{255, 255, 255, false};
    std::vector<TShape> shapes;

    TShape& Add(TKind kind, std::vector<double> points, const std::string& role = "");
};

// The picture as a standalone SVG document.
std::string PictureSvg(const TPicture& picture);

// The picture as PNG file bytes, width x height pixels; false (with why) when it cannot be
// drawn or the program was built without Qt.
bool PicturePng(const TPicture& picture, std::string& bytes, std::string& why);
