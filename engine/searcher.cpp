/*
 * Searches a position by plain negamax alpha-beta, without the table, and writes the texts that
 * report on a search. AlphaBeta0 lists the root moves and hands each child to AlphaBeta, which
 * recurses until an endgame database, the horizon or the end of the per-ply storage gives a score.
 * One board array is changed and restored in place, while the material summary is copied for each
 * child. The report functions print the searcher's counters as they stand, so these must be up to
 * date before the call.
 */
#include "engine/searcher.h"

#include <cassert>
#include <cstdio>

#include "core/position.h"
#include "engine/endgame.h"
#include "engine/metrics.h"
#include "engine/searchconst.h"

// The program's searcher points at this flag by default; each helper thread's searcher is given a
// flag of its own.
bool FirstIteration = true;

TSearcher::TSearcher()
    : undoBuffers{},
      moveIndex{},
      moveScore{},
      rootScore{},
      pieceValue{130, 130, 100, 100, 0},
      maxPly(0),
      iterDepth(0),
      captureExtension(ONE_PLY),
      moveInfoStr{},
      startTime(0),
      timeLimit(0),
      evals(0),
      nodes(0) {
    for (int ply = 0; ply < MAX_PLY; ply++) undoBuffers[ply] = new int[MOVE_BUFFER_LENGTH];
}

TSearcher::~TSearcher() {
    for (int ply = 0; ply < MAX_PLY; ply++) delete[] undoBuffers[ply];
}

namespace {

// Keeps the material summary in step with the pieces a move lifts and puts down.
struct TMaterialWatch {
    // A reference, so the caller's summary changes while the move is being made on the board.
    TMaterial& material;
    void Lifted(int piece, int square) { material.DeletePiece(piece, square); }
    void Put(int piece, int square) { material.AddPiece(piece, square); }
};

}  // namespace

void TSearcher::MakeMoveAndMaterialEvaluation(int* board, int* move, int* saved,
                                              TMaterial& material) {
    assert(MoveLength(move) < MOVE_BUFFER_LENGTH);
    MakeSavedMove(board, move, saved, TMaterialWatch{material});
}

// Restores the board only. The callers drop the child's material summary instead of reversing it,
// so saved must still hold what the matching make call wrote.
void TSearcher::UndoMove(int* board, int* move, int* saved) {
    assert(MoveLength(move) < MOVE_BUFFER_LENGTH);
    UndoSavedMove(board, move, saved);
}

// Returns the score for player, the side to move. It is fail-soft: the result may lie outside
// alpha and beta. The board is back as it was on return, and material, passed by value, is this
// node's own.
int TSearcher::AlphaBeta(int* board, int depth, TPlayer player, int alpha, int beta, int ply,
                         TMaterial material) {
    assert(ply >= 0 && ply < MAX_PLY);
    // Counted before the database is asked, so a node it settles adds to nodes but not to evals.
    nodes++;
    if (ply > maxPly) maxPly = ply;

    // A position the endgame databases decide needs no search; this is also what gives the
    // quick two-ply move (the only search of the Easy level) the databases' results.
    int known;
    if (EgdbPieces() > 0 && EndgameScore(board, player, material, ply, depth < ONE_PLY, known))
        return known;

    // Horizon: a side that must capture is searched a ply further.
    if (depth < ONE_PLY) {
        const int state = Generator->TestPos(board, player);
        if (state == TEST_POS_NO_MOVE) return LossAt(ply);
        // With captureExtension at 10, depth 0 becomes 10 and the captures are searched, their
        // replies at depth 0 again. A chain of captures is thus followed until a side has none.
        if (state == TEST_POS_CAPTURE) depth += captureExtension;
        if (depth < ONE_PLY) {
            evals++;
            return StaticEval(material, player, board);
        }
    }

    TMoveList& list = moveLists[ply];
    Generator->MakeMoveList(board, player, &list);
    // Asked before the storage limit below, so that a lost position at the last ply still scores
    // as a loss and not by its material.
    if (list.NumMoves == 0) return LossAt(ply);
    // The per-ply storage ends here.
    if (ply >= MAX_PLY - 1) {
        evals++;
        return StaticEval(material, player, board);
    }

    const TPlayer other = Other(player);
    // One buffer serves all moves of this ply, since each is undone before the next is made;
    // deeper plies write to their own.
    int* saved = undoBuffers[ply];
    int best = -INFINITE_SCORE;
    for (int i = 0; i < list.NumMoves && best < beta; i++) {
        int* move = list.Moves[i];
        TMaterial child = material;
        MakeMoveAndMaterialEvaluation(board, move, saved, child);
        // The window is negated and swapped for the other side: alpha -20 and beta 35 become -35
        // and 20.
        const int v = -AlphaBeta(board, depth - ONE_PLY, other, -beta, -alpha, ply + 1, child);
        UndoMove(board, move, saved);
        if (v > best) {
            best = v;
            if (v > alpha) alpha = v;
        }
    }
    return best;
}

TMoveInfo TSearcher::AlphaBeta0(int* board, int depth, TPlayer player) {
    if (EgdbPieces() > 0) EndgameRoot(board, player);
    TMoveList& list = moveLists[0];
    Generator->MakeMoveList(board, player, &list);
    const TMaterial material = RootMaterial(board);

    const TPlayer other = Other(player);
    int alpha = -INFINITE_SCORE;
    int best = -INFINITE_SCORE;
    int bestIndex = 0;
    // A move that leaves the opponent without a reply scores 10000, as LossAt(1) is -10000, and
    // ends the loop: no other move can beat it.
    for (int i = 0; i < list.NumMoves && best < INFINITE_SCORE; i++) {
        int* move = list.Moves[i];
        TMaterial child = material;
        MakeMoveAndMaterialEvaluation(board, move, undoBuffers[0], child);
        const int v = -AlphaBeta(board, depth - ONE_PLY, other, -INFINITE_SCORE, -alpha, 1, child);
        UndoMove(board, move, undoBuffers[0]);
        if (v > best) {
            best = v;
            bestIndex = i;
            if (v > alpha) alpha = v;
        }
    }
    // The move points into moveLists[0], so the caller must use or copy it before the root list is
    // filled again.
    return TMoveInfo{best, list.Moves[bestIndex], false, SecondsSinceStart()};
}

namespace {

// "win in %d", "lose in %d" or the plain score.
int FormatScore(char* out, size_t size, int score) {
    if (IsWinOrLoss(score)) {
        // The number is the distance from 10000, one less than PliesToEnd gives: 9998 prints "win
        // in 2".
        if (score >= 0) return std::snprintf(out, size, "win in %d", INFINITE_SCORE - score);
        return std::snprintf(out, size, "lose in %d", score + INFINITE_SCORE);
    }
    return std::snprintf(out, size, "%d", score);
}

// Appends with snprintf semantics, never past the buffer.
struct TTextBuffer {
    char* text;
    size_t size;
    size_t used = 0;

    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    void Add(const char* plain) { Add("%s", plain); }
    template <class... A>
    void Add(const char* format, A... args) {
        if (used >= size) return;
        const int n = std::snprintf(text + used, size - used, format, args...);
        // snprintf returns the length it wanted, not what it wrote. With size 128 and used 120, a
        // text of 20 would give 140, so used stops at 127, on the terminator, and later calls add
        // nothing.
        if (n > 0) used = used + size_t(n) < size ? used + size_t(n) : size - 1;
    }
    void AddScore(int score) {
        if (used >= size) return;
        const int n = FormatScore(text + used, size - used, score);
        if (n > 0) used = used + size_t(n) < size ? used + size_t(n) : size - 1;
    }
};

// "%d%c%d" of a move's first and last square.
void AddMoveText(TTextBuffer& buffer, int* move) {
    char text[16];
    buffer.Add("%s", TMetrics.MoveToStr(move, text));
}

}  // namespace

// Overwrites moveInfoStr. Only score, move and seconds come from info; depth and counts are this
// searcher's, which lets a result found by another searcher be reported here.
void TSearcher::WriteReport(const TMoveInfo& info, bool rate) {
    TTextBuffer out{moveInfoStr, sizeof moveInfoStr};
    AddMoveText(out, info.move);
    out.Add("  Score=");
    out.AddScore(info.score);
    out.Add("  Depth:%d/%d  ", iterDepth, maxPly);
    out.Add("%.2g", double(info.seconds));
    out.Add(" sec  Evals:%lld  Nodes:%lld", evals, nodes);
    // Below one second no rate is printed, which also keeps a zero time out of the division.
    if (rate && info.seconds >= 1.0f)
        out.Add(" %lld n/s", (long long)(double(nodes) / double(info.seconds)));
}

void TSearcher::PrintMoveInfo(const TMoveInfo& info, bool onlyMove) {
    if (onlyMove) {
        TTextBuffer out{moveInfoStr, sizeof moveInfoStr};
        AddMoveText(out, info.move);
        out.Add(" only move");
        return;
    }
    WriteReport(info, false);
}

// The numbers are printed as given, bestNumber and nextNumber each against moveCount. The text
// lives in a local buffer, so the progress sink can use the pointer only during the call.
void TSearcher::PrintIntermetdiateInfo(const TMoveInfo& best, int bestNumber, int nextNumber,
                                       int* nextMove, int moveCount) {
    char line[256];
    TTextBuffer out{line, sizeof line};
    out.Add("Best ");
    AddMoveText(out, best.move);
    out.Add("(%d/%d) Score=", bestNumber, moveCount);
    out.AddScore(best.score);
    out.Add("  Depth:%d/%d  ", iterDepth, maxPly);
    AddMoveText(out, nextMove);
    out.Add("(%d/%d)  ", nextNumber, moveCount);
    out.Add("%.2g", double(best.seconds));
    out.Add(" sec  Evals:%lld  Nodes:%lld", evals, nodes);
    Host.Progress(Host.ProgressContext, line);
}
