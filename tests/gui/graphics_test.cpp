#include "gui/graphics.h"

#include <gtest/gtest.h>

#include <set>

#include "core/board.h"
#include "tests/gui/gui_fixture.h"

namespace {

constexpr TColor kBackground(128, 128, 128);
constexpr TColor kBorder(192, 192, 192);

struct Geometry {
    int width, height, S, originX, originY;
};

TEST(BoardScale, FollowsTheWindowSizeAndStopsAt200Pixels) {
    const Geometry cases[] = {
        {400, 300, 33, 68, 18},  {200, 200, 22, 12, 12}, {150, 500, 22, 12, 162},
        {640, 480, 54, 104, 24}, {100, 90, 22, 12, 12},  {199, 1000, 22, 12, 412},
    };
    ResetGameStatus();
    TGraphics g;
    for (const Geometry& c : cases) {
        g.SetScale(c.width, c.height);
        EXPECT_EQ(g.SquareSize, c.S) << c.width << "x" << c.height;
        EXPECT_EQ(g.OriginX, c.originX) << c.width << "x" << c.height;
        EXPECT_EQ(g.OriginY, c.originY) << c.width << "x" << c.height;
    }
}

TEST(BoardScale, PlacesSquaresByColumnAndRowAndTurnsThemWhenInverted) {
    ResetGameStatus();
    struct Case {
        int square, column, row;
    };
    // Normal board: row 0 (White's back row) at the top, its squares on the odd columns.
    const Case normal[] = {{10, 1, 0}, {13, 7, 0}, {14, 0, 1}, {17, 6, 1}, {19, 1, 2}, {26, 6, 3},
                           {28, 1, 4}, {35, 6, 5}, {37, 1, 6}, {41, 0, 7}, {44, 6, 7}};
    for (bool inverted : {false, true}) {
        GameStatus.InvertBoard = inverted;
        TGraphics g;
        g.SetScale(400, 300);
        std::set<std::pair<int, int>> dark;
        for (const Case& c : normal) {
            const int col = inverted ? 7 - c.column : c.column;
            const int row = inverted ? 7 - c.row : c.row;
            EXPECT_EQ(g.SquareX[c.square], 68 + col * 33) << c.square << " " << inverted;
            EXPECT_EQ(g.SquareY[c.square], 18 + row * 33) << c.square << " " << inverted;
        }
        for (int s = 10; s <= 44; s++)
            if (s != 18 && s != 27 && s != 36) dark.insert({g.SquareX[s], g.SquareY[s]});
        EXPECT_EQ(dark.size(), 32u);
        // Turning the board keeps dark squares dark: column + row stays odd.
        for (auto [x, y] : dark) EXPECT_EQ(((x - 68) / 33 + (y - 18) / 33) % 2, 1);
        if (inverted) {
            EXPECT_EQ(g.SquareX[10], 68 + 6 * 33);  // column 6
            EXPECT_EQ(g.SquareY[10], 18 + 7 * 33);  // row 7
            EXPECT_EQ(g.SquareX[44], 68 + 1 * 33);
            EXPECT_EQ(g.SquareY[44], 18);
        }
    }
    GameStatus.InvertBoard = false;
}

// A board drawn into a 400 x 300 picture of the window's gray: S = 33 at (68, 18).
class BoardPicture : public testing::Test {
  protected:
    void SetUp() override {
        ResetGameStatus();
        for (int s = 10; s <= 44; s++)
            if (GameStatus.Board[s] != BORDER) GameStatus.Board[s] = EMPTY;
    }
    void TearDown() override { ResetGameStatus(); }
    void Draw() {
        g.SetScale(400, 300);
        g.DrawBoard(dc);
    }
    TColor At(int x, int y) { return dc.GetPixel(x, y); }

    TGraphics g;
    TMemoryDC dc{400, 300, kBackground};
    const int x0 = 68, y0 = 18, S = 33;
};

TEST_F(BoardPicture, FrameGridAndSquares) {
    Draw();
    const TColor dark = g.DarkSquareColor;
    const int mid = y0 + 4 * S + 5;  // a row inside the board
    // Left: background, the 2-pixel light gray border, the white gap, the board.
    EXPECT_EQ(At(x0 - 5, mid), kBackground);
    EXPECT_EQ(At(x0 - 4, mid), kBorder);
    EXPECT_EQ(At(x0 - 3, mid), kBorder);
    EXPECT_EQ(At(x0 - 2, mid), TColor::White);
    EXPECT_EQ(At(x0 - 1, mid), TColor::White);
    // Right and bottom, where the last grid line stands at 8S.
    EXPECT_EQ(At(x0 + 8 * S, mid), dark);
    EXPECT_EQ(At(x0 + 8 * S + 1, mid), TColor::White);
    EXPECT_EQ(At(x0 + 8 * S + 2, mid), TColor::White);
    EXPECT_EQ(At(x0 + 8 * S + 3, mid), kBorder);
    EXPECT_EQ(At(x0 + 8 * S + 4, mid), kBorder);
    EXPECT_EQ(At(x0 + 8 * S + 5, mid), kBackground);
    EXPECT_EQ(At(x0 + 5, y0 - 4), kBorder);
    EXPECT_EQ(At(x0 + 5, y0 - 5), kBackground);
    EXPECT_EQ(At(x0 + 5, y0 + 8 * S + 4), kBorder);
    EXPECT_EQ(At(x0 + 5, y0 + 8 * S + 5), kBackground);
    EXPECT_EQ(At(x0 + 8 * S, y0 + 8 * S), dark);  // the corner of the grid

    // Top-left square light, its neighbour dark; the grid lines bound the light squares.
    EXPECT_EQ(At(x0 + 10, y0 + 10), TColor::White);
    EXPECT_EQ(At(x0, y0 + 10), dark);           // left line
    EXPECT_EQ(At(x0 + 10, y0), dark);           // top line
    EXPECT_EQ(At(x0 + S + 10, y0 + 10), dark);  // square 10
    EXPECT_EQ(At(x0 + 2 * S, y0 + 10), dark);   // line right of square 10
    EXPECT_EQ(At(x0 + 2 * S + 1, y0 + 10), TColor::White);
    EXPECT_EQ(At(x0 + 10, y0 + S), dark);      // line between rows 0 and 1
    EXPECT_EQ(At(x0 + 10, y0 + S + 1), dark);  // square 14 below
    // Bottom-left corner square dark.
    EXPECT_EQ(At(x0 + 10, y0 + 7 * S + 10), dark);
    // No colour but these on the board.
    std::set<std::uint32_t> colours;
    for (int y = y0 - 4; y <= y0 + 8 * S + 4; y++)
        for (int x = x0 - 4; x <= x0 + 8 * S + 4; x++) colours.insert(At(x, y).Rgb());
    EXPECT_EQ(colours, (std::set<std::uint32_t>{kBorder.Rgb(), TColor::White.Rgb(), dark.Rgb()}));
}

TEST_F(BoardPicture, MenAndKingsShowTheirColoursAndBands) {
    struct Case {
        int square, piece;
    };
    const Case pieces[] = {{32, BMAN}, {33, BKING}, {23, WMAN}, {24, WKING}};
    for (const Case& c : pieces) GameStatus.Board[c.square] = c.piece;
    Draw();
    for (const Case& c : pieces) {
        SCOPED_TRACE(c.square);
        const bool king = c.piece <= 1, black = c.piece % 2 == 1;
        const TColor top = black ? g.BlackTopColor : g.WhiteTopColor;
        const TColor side = black ? g.BlackSideColor : g.WhiteSideColor;
        const int X = g.SquareX[c.square], Y = g.SquareY[c.square];
        const int L = X + 6, R = L + 22, T = king ? Y + 2 : Y + 5, M = T + 6, B1 = T + 12;
        const int cx = L + 11;
        EXPECT_EQ(At(cx, T), TColor::Black);  // face outline
        EXPECT_EQ(At(cx, T + 5), top);        // face
        EXPECT_EQ(At(L + 3, T + 5), top);
        EXPECT_EQ(At(cx, T + 11), TColor::Black);
        EXPECT_EQ(At(cx, T + 14), side);  // first band
        EXPECT_EQ(At(L + 2, B1), side);   // where it was filled
        EXPECT_EQ(At(R - 3, B1), side);
        EXPECT_EQ(At(cx, T + 18), TColor::Black);  // its rim
        EXPECT_EQ(At(L, M + 3), TColor::Black);    // the band's edges
        EXPECT_EQ(At(R - 1, M + 3), TColor::Black);
        EXPECT_EQ(At(L - 1, M + 3), g.DarkSquareColor);
        EXPECT_EQ(At(R, M + 3), g.DarkSquareColor);
        const int bottom = king ? T + 24 : T + 18;
        if (king) {
            EXPECT_EQ(At(cx, T + 21), side);  // the second band
            EXPECT_EQ(At(L + 2, B1 + 6), side);
            EXPECT_EQ(At(cx, T + 24), TColor::Black);
        }
        // Above and below the piece the square is untouched: no fill got out.
        for (int x = X; x < X + S; x++) {
            for (int y = Y; y < T; y++) EXPECT_EQ(At(x, y), g.DarkSquareColor) << x << "," << y;
            for (int y = bottom + 1; y < Y + S; y++)
                EXPECT_EQ(At(x, y), g.DarkSquareColor) << x << "," << y;
        }
        std::set<std::uint32_t> colours;
        for (int y = Y; y < Y + S; y++)
            for (int x = X; x < X + S; x++) colours.insert(At(x, y).Rgb());
        EXPECT_EQ(colours, (std::set<std::uint32_t>{g.DarkSquareColor.Rgb(), TColor::Black.Rgb(),
                                                    top.Rgb(), side.Rgb()}));
    }
}

TEST_F(BoardPicture, InvertedBoardTurnsThePiecesNotTheSquares) {
    ResetGameStatus();  // the starting position
    GameStatus.InvertBoard = true;
    Draw();
    // Square 10 (a white man) at column 6, row 7; square 44 (a black man) at column 1, row 0.
    EXPECT_EQ(At(x0 + 6 * S + 17, y0 + 7 * S + 10), g.WhiteTopColor);
    EXPECT_EQ(At(x0 + 1 * S + 17, y0 + 10), g.BlackTopColor);
    EXPECT_EQ(At(x0 + 10, y0 + 10), TColor::White);  // the top-left square is still light
    EXPECT_EQ(At(x0 + S + 2, y0 + 2), g.DarkSquareColor);
    GameStatus.InvertBoard = false;
    Draw();
    EXPECT_EQ(At(x0 + 1 * S + 17, y0 + 10), g.WhiteTopColor);
    EXPECT_EQ(At(x0 + 6 * S + 17, y0 + 7 * S + 10), g.BlackTopColor);
}

TEST_F(BoardPicture, IsInZoneTakesTheEdgesThatEraseSquareLeaves) {
    Draw();
    const int X = g.SquareX[10], Y = g.SquareY[10];
    struct Case {
        int x, y;
        bool in;
    };
    const Case points[] = {{X, Y, true},           {X + S, Y + S, true},     {X + S, Y, true},
                           {X + 16, Y + 16, true}, {X - 1, Y, false},        {X, Y - 1, false},
                           {X + S + 1, Y, false},  {X + 5, Y + S + 1, false}};
    for (const Case& p : points)
        EXPECT_EQ(g.IsInZone(TPoint(p.x, p.y), 10), p.in) << p.x - X << "," << p.y - Y;
    // The shared corner of two diagonal neighbours lies on both.
    EXPECT_TRUE(g.IsInZone(TPoint(X, Y + S), 10));
    EXPECT_TRUE(g.IsInZone(TPoint(X, Y + S), 14));

    // Erasing paints the square up to, not including, its right and bottom edge.
    const TColor mark(1, 2, 3);
    for (int i = 0; i <= S; i++) {
        dc.SetPixel(X + i, Y + S, mark);
        dc.SetPixel(X + S, Y + i, mark);
    }
    GameStatus.Board[10] = BKING;
    g.DrawPiece(10, dc, BKING);
    g.EraseSquare(dc, 10);
    for (int i = 0; i < S; i++)
        for (int j = 0; j < S; j++) ASSERT_EQ(At(X + i, Y + j), g.DarkSquareColor) << i << "," << j;
    for (int i = 0; i <= S; i++) {
        EXPECT_EQ(At(X + i, Y + S), mark);
        EXPECT_EQ(At(X + S, Y + i), mark);
    }
    // EMPTY draws nothing.
    g.DrawPiece(10, dc, EMPTY);
    EXPECT_EQ(At(X + 17, Y + 10), g.DarkSquareColor);
}

TEST_F(BoardPicture, APieceIsDrawnOverWhatTheSquareShows) {
    Draw();
    const int X = g.SquareX[20], Y = g.SquareY[20];
    g.DrawPiece(20, dc, WKING);
    g.DrawPiece(20, dc, BMAN);  // no erase: the king's lower band still shows
    EXPECT_EQ(At(X + 17, Y + 5 + 5), g.BlackTopColor);
    EXPECT_EQ(At(X + 17, Y + 24), g.WhiteSideColor);  // below the man's rim
}

}  // namespace
