// The game of quorl apart from its window: every change of the position, the record, the
// modes and the file, told to a view that shows it.
#include "gui/game_control.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/move.h"
#include "core/movegen.h"
#include "core/position.h"
#include "core/printable.h"
#include "core/safefile.h"
#include "engine/metrics.h"
#include "engine/searcher.h"
#include "gui/move_history.h"
#include "record/game.h"
#include "record/gamefile.h"
#include "record/pdn.h"

namespace {

// A name ending in ".pdn", in any case, is a PDN file; every other name a game file.
bool IsPdnName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".pdn";
}

bool InRange(int s, int low, int high) {
    return s >= low && s <= high;
}

// The new code for square s in setup mode; no man is put on its own crowning row.
int EditedCode(int s, int code, bool left, int lastPlaced) {
    const bool white = lastPlaced == WMAN || lastPlaced == WKING;
    if (left) {
        switch (code) {
            case BMAN:
                return BKING;
            case BKING:
                return InRange(s, 41, 44) ? WKING : WMAN;
            case WMAN:
                return WKING;
            case WKING:
                return EMPTY;
            default:
                if (white) return InRange(s, 41, 44) ? WKING : WMAN;
                return InRange(s, 10, 13) ? BKING : BMAN;
        }
    }
    switch (code) {
        case WKING:
            return BKING;
        case BKING:
            return WKING;
        case WMAN:
            return InRange(s, 10, 13) ? WKING : BMAN;
        case BMAN:
            return InRange(s, 41, 44) ? BKING : WMAN;
        default:
            if (white) return InRange(s, 41, 44) ? BMAN : WMAN;
            return InRange(s, 10, 13) ? WMAN : BMAN;
    }
}

}  // namespace

TGameControl::TGameControl(Status_Of_The_Game& status, Game& record)
    : Status(status), Record(record) {}

void TGameControl::SetView(TGameView* view) {
    view_ = view ? view : &noView_;
}

// Game popup.

void TGameControl::NewGame() {
    ForgetCollection();
    tags_.clear();
    computerPlayed_ = {};
    Changed = false;
    Untitled = true;
    Status.SetupMode = false;
    TMoveGenerator.InitBoard(Status.Board);
    Status.Turn = BLACK;
    Record.InitGame(Status.Board, BLACK);
    agreed_ = TEnding::None;
    lastSearch_.made = false;
    JudgeEnding(false);
    ListMovable();
    view_->ShowBoard();
    view_->ShowText("clearing hash table...");
    ClearTables();
    view_->ShowText("new game");
    view_->ShowRecord();
    view_->ShowDetails();
}

bool TGameControl::NewGameFrom(const TPdnGame& opening, const std::string& text) {
    if (Status.Thinking || !opening.error.empty()) return false;
    // Every move is checked before anything changes, so that a bad file loses no game.
    TPosition at;
    at.Set(opening.initialBoard, opening.initialSide);
    for (const std::vector<int>& m : opening.moves) {
        TMoveList list;
        TMoveGenerator.MakeMoveList(at.Board, at.Turn, &list);
        bool legal = false;
        for (int i = 0; i < list.NumMoves && !legal; i++) legal = SameMove(list.Moves[i], m.data());
        if (!legal) return false;
        at.Play(m.data());
    }
    NewGame();
    // The openings of tournaments start from the starting position; a file may hold others.
    CopyBoard(Status.Board, opening.initialBoard);
    Status.Turn = opening.initialSide;
    Record.InitGame(Status.Board, Status.Turn);
    view_->ShowBoard();
    for (const std::vector<int>& m : opening.moves) {
        int move[POSSIBLE_MOVE_LENGTH];
        CopyMove(move, m.data());
        view_->ShowMove(move);
        ApplyMove(move);
        Record.AddMove(move);
        view_->ShowRecord();
        Status.Turn = Other(Status.Turn);
    }
    Status.SetPossibleStart();
    view_->ShowText(text.c_str());
    return true;
}

void TGameControl::SetDetails(const TGameDetails& details) {
    if (details == Details()) return;
    SetDetailTags(tags_, details);
    Changed = true;
    view_->ShowDetails();
}

TGameDetails TGameControl::DefaultDetailsNow() const {
    return DefaultDetails(computerPlayed_, Status.PlayMode, Status.Level, UserName(),
                          TodayPdnDate());
}

namespace {

// "3. Smith - Jones, Club open, 1-0", or why it cannot be read.
std::string GameLine(const TPdnGame& game) {
    std::string line = std::to_string(game.number) + ". ";
    if (!game.error.empty()) return line + "(cannot be read: " + game.error + ")";
    auto tag = [&game](const char* name) {
        const std::string* v = game.Tag(name);
        return v == nullptr || v->empty() ? std::string("?") : Printable(*v);
    };
    const std::string* result = game.Tag("Result");
    return line + tag("Black") + " - " + tag("White") + ", " + tag("Event") + ", " +
           (result != nullptr && !result->empty() ? Printable(*result)
            : game.result.empty()                 ? std::string("*")
                                                  : game.result);
}

// The same start and moves as the game read.
bool SameGame(const Game& record, const TPdnGame& game) {
    if (record.initialSide != game.initialSide) return false;
    for (int i = 0; i < BOARD_SIZE; i++)
        if (record.initialBoard[i] != game.initialBoard[i]) return false;
    if (size_t(record.moveCount) != game.moves.size()) return false;
    size_t i = 0;
    for (const GameNode* n = record.head->next; n != nullptr; n = n->next, i++)
        if (i >= game.moves.size() || !SameMove(n->move, game.moves[i].data())) return false;
    return i == game.moves.size();
}

}  // namespace

void TGameControl::ForgetCollection() {
    collection_.clear();
    game_ = 0;
    file_.clear();
}

bool TGameControl::OpenFile(const std::string& name) {
    NoneChosen = false;
    // A FIFO would block until a writer came and a device might never end: only a regular file
    // (or a name that is none, which the open refuses) is opened.
    std::ifstream in;
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        in.setstate(std::ios::failbit);
    else
        in.open(name, std::ios::binary);
    bool titled = true;
    if (!in) {
        view_->ShowFileError("Unable to open file");
    } else {
        if (IsPdnName(name)) {
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            std::vector<TPdnGame> games = ReadPdnGames(text);
            size_t chosen = 0;
            if (games.size() > 1) {
                std::vector<std::string> lines;
                for (const TPdnGame& game : games) lines.push_back(GameLine(game));
                const int pick = view_->ChooseGame(lines);
                if (pick < 0 || size_t(pick) >= games.size()) {
                    NoneChosen = true;
                    return false;
                }
                chosen = size_t(pick);
            }
            ForgetCollection();
            tags_.clear();
            computerPlayed_ = {};
            if (games.empty() || !games[chosen].error.empty()) {
                // Answered as a damaged game file is: the reason, and no moves.
                std::string error =
                    games.empty() ? "move 1 (Black): no game in the file" : games[chosen].error;
                if (games.size() > 1) error = "game " + std::to_string(chosen + 1) + ": " + error;
                const std::string notice =
                    "The file you tried to open is not a PDN game Quorl can read.\n" + error;
                view_->ShowNotice(notice.c_str());
                Record.Flush();
                titled = false;
            } else {
                games[chosen].Store(Record);
                tags_ = games[chosen].tags;
                collection_ = std::move(games);
                game_ = chosen;
                file_ = name;
            }
        } else {
            // A damaged file is answered by the reader: its message, and no moves. A game file
            // holds no details.
            ForgetCollection();
            tags_.clear();
            computerPlayed_ = {};
            in >> Record;
        }
        agreed_ = TEnding::None;
        lastSearch_.made = false;
        // Told once, as loaded, not also as a jump.
        JumpTo(Record.moveCount, nullptr);
        char text[64];
        std::snprintf(text, sizeof text, "game loaded ~ %d moves", Record.moveCount);
        view_->ShowText(text);
    }
    Changed = false;
    Untitled = !titled;
    Status.SetupMode = false;
    JudgeEnding(false);
    ListMovable();
    view_->ShowBoard();
    view_->ShowRecord();
    view_->ShowDetails();
    return bool(in);
}

void TGameControl::WriteRecordPdn(std::ostream& out) const {
    // How the rules or the players ended the game stands in place of the result read or given.
    const TEnding ending = RecordEnding();
    const std::vector<TPdnTag> tags = WithEnding(tags_, ending);
    if (collection_.empty()) {
        WritePdn(Record, out, tags);
        return;
    }
    const TPdnGame& read = collection_[game_];
    if (SameGame(Record, read)) {
        auto same = [](const TPdnTag& a, const TPdnTag& b) {
            return a.name == b.name && a.value == b.value;
        };
        if (std::equal(tags.begin(), tags.end(), read.tags.begin(), read.tags.end(), same)) {
            out << read.text << '\n';
            return;
        }
        // Edited details: the moves keep their comments and marks.
        TPdnGame edited = read;
        edited.tags = tags;
        WritePdnGame(edited, out);
        return;
    }
    // Other moves than those read: how the game read ended may no longer hold.
    WritePdn(Record, out, WithEnding(TagsForOtherMoves(tags_), ending));
}

bool TGameControl::SaveFile(const std::string& name) {
    // In setup mode the record holds no moves; what is saved is the position being set up,
    // also before its first edit.
    if (Status.SetupMode) Record.InitGame(Status.Board, Status.Turn);
    // The whole file is made first and then put in place of the old one, so that a write
    // that fails half way (a full disk) never spoils a saved game.
    std::ostringstream bytes(std::ios::binary);
    const bool pdn = IsPdnName(name);
    if (pdn && !collection_.empty() && name == file_) {
        // The file's other games and the text between them as they stood, this one in its place.
        std::ostringstream game;
        WriteRecordPdn(game);
        WritePdnCollection(collection_, bytes, game_, game.str());
    } else if (pdn) {
        WriteRecordPdn(bytes);
    } else {
        bytes << Record;
    }
    if (!bytes || !SafeWriteFile(name, bytes.str(), nullptr)) {
        view_->ShowFileError("Unable to save file");
        return false;
    }
    char text[64];
    std::snprintf(text, sizeof text, "game saved ~ %d moves", Record.moveCount);
    view_->ShowText(text);
    Changed = false;
    Untitled = false;
    // Saved elsewhere, the game is that file's only game now.
    if (!collection_.empty() && name != file_) ForgetCollection();
    return true;
}

// Moves popup.

// The position after the first target moves, redrawn where it differs from the one on screen.
// The recorded moves stay, so a redo remains possible.
void TGameControl::JumpTo(int target, const char* text) {
    if (Status.Thinking) return;
    int old[BOARD_SIZE];
    CopyBoard(old, Status.Board);
    target = std::clamp(target, 0, Record.moveCount);
    TPlayer side = Status.Turn;
    Record.GoTo(target, Status.Board, &side);
    Status.Turn = side;
    view_->ShowChangedSquares(old);
    view_->ShowRecord();
    JudgeEnding(false);
    ListMovable();
    if (text != nullptr) view_->ShowText(text);
}

void TGameControl::GoToMove(int ply) {
    if (Status.Thinking || ply == Record.position || ply < 0 || ply > Record.moveCount) return;
    JumpTo(ply, PositionText(Record, ply).c_str());
}

void TGameControl::Undo() {
    JumpTo(Record.position - 1, "undo");
}
void TGameControl::UndoAll() {
    JumpTo(0, "undo all");
}
void TGameControl::Redo() {
    JumpTo(Record.position + 1, "redo");
}
void TGameControl::RedoAll() {
    JumpTo(Record.moveCount, "redo all");
}

bool TGameControl::CanUndo() const {
    return !Status.Thinking && Record.position > 0;
}

bool TGameControl::CanRedo() const {
    return !Status.Thinking && Record.position < Record.moveCount;
}

void TGameControl::LeaveSetupMode() {
    if (!Status.SetupMode) return;
    Status.SetupMode = false;
    // The game goes on from the position on screen, so that it is what the record replays.
    Record.InitGame(Status.Board, Status.Turn);
    agreed_ = TEnding::None;
    lastSearch_.made = false;
    JudgeEnding(false);
    view_->ShowRecord();
}

void TGameControl::SetPlayMode(int mode) {
    if (Status.Thinking) return;
    LeaveSetupMode();
    if (mode == AutoPlay) {
        Status.PlayMode = AutoPlay;
        view_->StartComputer();
        return;
    }
    ListMovable();
    Status.PlayMode = mode;
}

void TGameControl::ComputerGo() {
    if (Status.Thinking) return;
    LeaveSetupMode();
    view_->StartComputer();
}

void TGameControl::ForceMove() {
    if (Status.Thinking && Status.MoveReady) Status.StopRequest = true;
}

// Board popup.

void TGameControl::ToggleSetupMode() {
    if (Status.Thinking) return;
    Status.SetupMode = !Status.SetupMode;
    Status.MouseCursor = 0;
    if (Status.SetupMode) {
        Record.Flush();
    } else {
        // What is on screen, with the side to move, is where the game now starts.
        Record.InitGame(Status.Board, Status.Turn);
    }
    agreed_ = TEnding::None;
    lastSearch_.made = false;
    // A position set up may be a draw already.
    JudgeEnding(!Status.SetupMode);
    if (!Status.SetupMode) ListMovable();
    Changed = false;
    Untitled = true;
    view_->ShowRecord();
}

void TGameControl::SetupStartingPosition() {
    if (!Status.SetupMode) return;
    TMoveGenerator.InitBoard(Status.Board);
    Status.Turn = BLACK;
    Record.InitGame(Status.Board, BLACK);
    view_->ShowBoard();
    view_->ShowRecord();
}

void TGameControl::ClearBoard() {
    if (!Status.SetupMode) return;
    for (int s = 10; s <= 44; s++)
        if (IsPiece(Status.Board[s])) Status.Board[s] = EMPTY;
    Record.InitGame(Status.Board, Status.Turn);
    view_->ShowBoard();
    view_->ShowRecord();
}

void TGameControl::SetSideToMove(TPlayer side) {
    if (!Status.SetupMode) return;
    Status.Turn = side;
    Record.InitGame(Status.Board, side);
}

void TGameControl::EditSquare(int square, bool left) {
    if (!Status.SetupMode || !IsPlayableSquare(square)) return;
    int old[BOARD_SIZE];
    CopyBoard(old, Status.Board);
    const int code = EditedCode(square, Status.Board[square], left, Status.SetupPiece);
    Status.SetupPiece = code;
    Status.Board[square] = code;
    view_->ShowChangedSquares(old);
    // The edited position has no moves after it.
    Record.InitGame(Status.Board, Status.Turn);
}

// Options popup.

void TGameControl::SetLevel(int level) {
    if (level < 0 || level >= LEVEL_COUNT) return;
    Status.Level = level;
    Status.LevelTime = LEVELS[level].TimeLimit;
}

void TGameControl::ToggleSound() {
    Status.SoundOn = !Status.SoundOn;
    view_->ShowText(Status.SoundOn ? "sound enabled" : "sound disabled");
}

void TGameControl::ToggleStrongEngine() {
    if (Status.Thinking) return;
    if (!Status.StrongEngine && !PrepareEngine(TEngineKind::Strong)) {
        view_->ShowText("not enough memory for the strong engine");
        return;
    }
    Status.StrongEngine = !Status.StrongEngine;
    view_->ShowText(Status.StrongEngine ? "strong engine" : "classic engine");
}

void TGameControl::InvertBoard() {
    Status.InvertBoard = !Status.InvertBoard;
    view_->ShowBoard();
}

// The human's move.

bool TGameControl::IsMovable(int square) const {
    if (Status.Thinking || Status.SetupMode || ending_ != TEnding::None) return false;
    for (const int* s = Status.PossibleStart; *s != 0; s++)
        if (*s == square) return true;
    return false;
}

int TGameControl::LiftPiece(int square) {
    Status.SetPossibleMoves(square);
    return Status.NumPossibleMoves;
}

bool TGameControl::PlayHumanMove(int from, int to) {
    if (LiftPiece(from) == 0) return false;
    // Equal destinations cannot be told apart: the first listed wins.
    for (int i = 0; i < Status.NumPossibleMoves; i++)
        if (MoveDestination(Status.PossibleMoves[i]) == to)
            return PlayHumanMove(Status.PossibleMoves[i]);
    return false;
}

bool TGameControl::PlayHumanMove(const int* listed) {
    if (Status.Thinking || Status.SetupMode || ending_ != TEnding::None) return false;
    // Only a move that is legal in the position on screen; the copy outlives the lists that
    // the playing rebuilds.
    TMoveGenerator.MakeMoveList(Status.Board, Status.Turn, &Status.LegalMoves);
    int move[POSSIBLE_MOVE_LENGTH];
    bool legal = false;
    for (int i = 0; i < Status.LegalMoves.NumMoves && !legal; i++) {
        if (!SameMove(Status.LegalMoves.Moves[i], listed)) continue;
        CopyMove(move, Status.LegalMoves.Moves[i]);
        legal = true;
    }
    if (!legal) return false;

    char moveText[32];
    char text[64];
    std::snprintf(text, sizeof text, "you played %s", TMetrics.MoveToStr(move, moveText));
    view_->ShowText(text);
    view_->ShowMove(move);
    ApplyMove(move);
    Record.AddMove(move);
    agreed_ = TEnding::None;
    Status.Turn = Other(Status.Turn);
    Changed = true;
    view_->ShowRecord();
    // A drawn game goes no further: the computer does not answer.
    if (JudgeEnding(true))
        ListMovable();
    else if (Status.PlayMode == NormalPlay)
        view_->StartComputer();
    else
        Status.SetPossibleStart();
    return true;
}

void TGameControl::ApplyMove(const int* move) {
    PlayMove(Status.Board, move);
    view_->ShowMovePlayed();
}

// The computer's move.

bool TGameControl::ComputerCanMove() {
    const TPlayer turn = Status.Turn;
    // A drawn game is over for the computer too: it says so and plays nothing.
    if (!TMoveGenerator.NoMovesLeft(Status.Board, turn)) return !JudgeEnding(true);
    // The side to move has lost; the side that moved last is named.
    view_->ShowText(turn == BLACK ? "White wins" : "Black wins");
    return false;
}

void TGameControl::SearchComputerMove(int timeLimit, int* move) {
    TSearchRequest request;
    request.engine = Status.StrongEngine ? TEngineKind::Strong : TEngineKind::Classic;
    // The search makes and takes back its moves on a copy, never on the board shown.
    request.position.Set(Status.Board, Status.Turn);
    request.limits.levelTime = timeLimit;
    // Its reports go to the view: the status line and the analysis.
    request.progress = [](void* context, const TSearchProgress& progress) {
        static_cast<TGameControl*>(context)->view_->ShowSearchProgress(progress);
    };
    request.progressContext = this;
    // The record is the window's, which changes none of it while the computer thinks.
    std::vector<const int*> played;
    if (request.engine == TEngineKind::Strong) {
        const GameNode* node = Record.head->next;
        for (int i = 0; i < Record.position && node != nullptr; i++, node = node->next)
            played.push_back(node->move);
        request.history = {Record.initialBoard, Record.initialSide, played.data(),
                           int(played.size())};
    }
    // Should the strong engine fail after all, the levels' own engine moves.
    if (!RunSearch(request, searched_) && request.engine == TEngineKind::Strong) {
        request.engine = TEngineKind::Classic;
        RunSearch(request, searched_);
    }
    CopyMove(move, searched_.move);
    view_->ShowSearchDone(searched_, request.position);
    // For the answer to a draw offered after the move.
    CopyBoard(lastSearch_.board, Status.Board);
    lastSearch_.turn = Status.Turn;
    lastSearch_.score = searched_.score;
    lastSearch_.made = true;
}

bool TGameControl::PlayComputerMove(const int* played) {
    int move[POSSIBLE_MOVE_LENGTH];
    CopyMove(move, played);
    view_->ShowMove(move);
    const TPlayer side = Status.Turn;
    view_->OnWindowThread([this, &move, side] {
        ApplyMove(move);
        Changed = true;
        Record.AddMove(move);
        agreed_ = TEnding::None;
        view_->ShowRecord();
        (side == BLACK ? computerPlayed_.computerBlack : computerPlayed_.computerWhite) = true;
    });
    Status.Turn = Other(Status.Turn);
    if (!ComputerCanMove()) return false;
    return Status.PlayMode == AutoPlay && !Status.StopRequest;
}

void TGameControl::EndComputerMoves() {
    // Listing the moves sets pieces aside on Board for a moment; the window paints Board, so
    // it is done where the window runs.
    view_->OnWindowThread([this] {
        Status.PlayMode = NormalPlay;
        ListMovable();
    });
}
