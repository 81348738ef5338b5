/*
 * Turns PDN games into training records and fills in their values. A collector replays each
 * readable game, holds its quiet positions back until the result is known, and then keeps those
 * whose key is new. The two later passes change the same records in place: one sets exact values
 * from the endgame databases, the other search scores from child engines. Labelling comes first
 * when exact records are to be skipped by the search, since that choice reads the value the
 * databases left. Replay runs under the rules lock; the search threads work from position texts
 * made beforehand.
 */
#include "tools/data/extract.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>

#include "core/fen.h"
#include "core/movegen.h"
#include "egdb/egdb.h"
#include "record/pdn.h"
#include "tools/io/text.h"
#include "tools/match/child_engine.h"
#include "tools/match/referee.h"

using training_data::Record;

namespace {

// Folds the piece sets into 64 bits in order, so the same set under another kind gives another
// key. Both reads of key on the right see the value of the round before. The seen set holds these
// keys alone, so equal keys count as the same position.
uint64_t Key(const uint32_t pieces[training_data::kKinds]) {
    uint64_t key = 0;
    for (int k = 0; k < training_data::kKinds; k++)
        key = (key ^ pieces[k]) * 0x9E3779B97F4A7C15ull + (key >> 29);
    return key;
}

// The game's result for Black: 1, 0 or -1; false for a game the rules did not end. A side left
// without a move has lost whatever the tags say; a draw must be one the runner's rules gave.
bool BlackResult(const TPdnGame& game, const int* finalBoard, TPlayer finalSide, int& result) {
    const std::string decided = DecidedResult(finalBoard, finalSide);
    if (!decided.empty()) {
        result = decided == "1-0" ? 1 : -1;
        return true;
    }
    // The board decided nothing, so only a draw can still count: the tag must say 1/2-1/2 and the
    // termination must match one of the two draw texts for finalSide. Otherwise result is left
    // untouched.
    const std::string* tag = game.Tag("Result");
    const std::string* termination = game.Tag("Termination");
    if (tag == nullptr || *tag != "1/2-1/2" || termination == nullptr) return false;
    if (*termination != EndingText(TGameEnd::Repetition, finalSide) &&
        *termination != EndingText(TGameEnd::FortyMoves, finalSide))
        return false;
    result = 0;
    return true;
}

}  // namespace

void TPositionCollector::Add(std::string_view pdnText) {
    ForEachPdnGame(pdnText, [this](TPdnGame& game) {
        stats.games++;
        if (!game.error.empty())
            stats.unreadable++;
        else
            AddGame(game);
        return true;
    });
}

// Must run before Add, because records already gathered are not removed. Excluded positions met
// later count as duplicates.
void TPositionCollector::Exclude(const std::vector<Record>& known) {
    for (const Record& record : known) seen.insert(Key(record.pieces));
}

void TPositionCollector::AddGame(const TPdnGame& game) {
    TPosition position;
    position.Set(game.initialBoard, game.initialSide);
    // The quiet positions of the game, with the side to move, before the result is known.
    std::vector<std::pair<Record, TPlayer>> quiet;
    // Held for the whole replay and the result check, as move generation and the rules are shared
    // between threads.
    std::lock_guard<std::mutex> lock(RulesLock());
    // Runs once more than there are moves, so the final position is tested too: a game of 3 moves
    // has 4 positions looked at.
    for (size_t ply = 0;; ply++) {
        if (int(ply) >= minPly &&
            TMoveGenerator.TestPos(position.Board, position.Turn) == TEST_POS_STEPS) {
            Record record;
            training_data::ViewOf(position, record.pieces);
            record.ply = static_cast<uint16_t>(ply < 65535 ? ply : 65535);
            quiet.emplace_back(record, position.Turn);
        }
        // Leaving before Play keeps the index inside moves and leaves position at the end of the
        // game, where BlackResult needs it.
        if (ply == game.moves.size()) break;
        position.Play(game.moves[ply].data());
    }
    int black = 0;
    // A game without a usable result drops its quiet positions before they reach seen, so a later
    // finished game can still supply them.
    if (!BlackResult(game, position.Board, position.Turn, black)) {
        stats.unfinished++;
        return;
    }
    for (auto& [record, side] : quiet) {
        stats.positions++;
        // The insert fails for a key from Exclude, from an earlier game or from earlier in this
        // one; the first record stays as it was.
        if (!seen.insert(Key(record.pieces)).second) {
            stats.duplicates++;
            continue;
        }
        // Turns Black's result into that of the side to move: after a Black win (1), a position
        // with White to move gets -1. A draw stays 0.
        record.result = static_cast<int8_t>(side == BLACK ? black : -black);
        records.push_back(record);
    }
}

long long LabelFromDatabases(const TEgdb& databases, std::vector<Record>& records) {
    long long labelled = 0;
    const int most = databases.MaxPieces();
    for (Record& record : records) {
        if (training_data::PieceCount(record) > most) continue;
        TPosition position;
        training_data::PositionOf(record.pieces, position);
        switch (databases.Probe(position.Board, position.Turn)) {
            case EGDB_WIN:
                record.exact = training_data::kWin;
                break;
            case EGDB_LOSS:
                record.exact = training_data::kLoss;
                break;
            case EGDB_DRAW:
                record.exact = training_data::kDraw;
                break;
            // This continue belongs to the for loop, not the switch: the record keeps its old
            // exact value and is not counted.
            case EGDB_UNKNOWN:
                continue;
        }
        labelled++;
    }
    return labelled;
}

// Tries the "Score=" form first, and once that is found the lower-case form is not looked for.
// Wins and losses are measured from kWinScore, so a quicker win scores higher: 7 plies give 10000
// - 7 = 9993, and a loss in 4 gives 4 - 10000 = -9996.
bool ScoreOfReport(std::string_view line, int& score) {
    // The classic engine's "Score=35", "Score=win in 7", "Score=lose in 4" (plies to the end).
    const size_t at = line.rfind("Score=");
    if (at != std::string_view::npos) {
        std::string_view rest = line.substr(at + 6);
        for (const std::string_view word :
             {std::string_view("win in "), std::string_view("lose in ")}) {
            if (rest.substr(0, word.size()) != word) continue;
            rest.remove_prefix(word.size());
            int plies = 0;
            if (!ParseNumber(NextToken(rest), 0, kWinScore, plies)) return false;
            score = word[0] == 'w' ? kWinScore - plies : plies - kWinScore;
            return true;
        }
        // The bounds keep the score inside int16_t, to which ScoreWithEngine narrows it.
        return ParseNumber(NextToken(rest), -32767, 32767, score);
    }
    // The strong engine's "score 35", "score win 7", "score loss 4".
    std::string_view rest = line;
    // NextToken takes each word off the front of rest, so after "score" the next call yields its
    // value.
    for (std::string_view word = NextToken(rest); !word.empty(); word = NextToken(rest)) {
        if (word != "score") continue;
        const std::string_view value = NextToken(rest);
        if (value == "win" || value == "loss") {
            int plies = 0;
            if (!ParseNumber(NextToken(rest), 0, kWinScore, plies)) return false;
            score = value == "win" ? kWinScore - plies : plies - kWinScore;
            return true;
        }
        return ParseNumber(value, -32767, 32767, score);
    }
    return false;
}

namespace {

// Long enough for any short search on a loaded machine; an engine silent for longer is stuck.
const int kReplyTimeoutMs = 60000;

// One engine process with a strict question-and-answer exchange, used by one worker thread at a
// time. The command is kept so that Restart can launch it again.
class TScoringEngine {
  public:
    explicit TScoringEngine(const std::vector<std::string>& command) : argv(command) {}

    bool Start(std::string& error) {
        engine.SetErrorSink([](const std::string&) {});
        if (!engine.Start(argv, error)) return false;
        // Waiting for readyok proves that the engine speaks the protocol before any position is
        // sent.
        if (!engine.Send("isready") || !Await("readyok")) {
            engine.Kill();
            error = "the engine did not answer isready";
            return false;
        }
        return true;
    }

    // The score of the search of fen to depth; false when the engine failed on it.
    bool Score(const std::string& fen, int depth, int& score) {
        if (!engine.Send("position fen " + fen) ||
            !engine.Send("go depth " + std::to_string(depth)))
            return false;
        bool found = false;
        std::string line;
        // The timeout applies to each line, not to the whole search. Each report with a score
        // replaces the one before, so the last before bestmove holds; a bestmove without a score
        // counts as a failure.
        while (engine.ReadLine(line, kReplyTimeoutMs) == TChildEngine::TRead::Line) {
            if (line.rfind("error", 0) == 0) return Drain(), false;
            if (line.rfind("bestmove", 0) == 0) return found;
            int value = 0;
            if (line.rfind("info", 0) == 0 && ScoreOfReport(line, value)) {
                score = value;
                found = true;
            }
        }
        return false;
    }

    // A failed start is not reported here. Running() is then false at the worker's next position,
    // which is left unscored and leads to another attempt.
    void Restart() {
        engine.Kill();
        std::string ignored;
        Start(ignored);
    }

    bool Running() const { return engine.Running(); }
    void Stop() { engine.Stop(1000); }

  private:
    bool Await(std::string_view answer) {
        std::string line;
        while (engine.ReadLine(line, kReplyTimeoutMs) == TChildEngine::TRead::Line)
            if (line == answer) return true;
        return false;
    }
    // After an error line the search may still answer; wait for its end so the next
    // position's lines are its own.
    void Drain() {
        engine.Send("isready");
        Await("readyok");
    }

    std::vector<std::string> argv;
    TChildEngine engine;
};

}  // namespace

bool ScoreWithEngine(const TScoreOptions& options, std::vector<Record>& records, long long& scored,
                     std::string& error) {
    // An engine that ends early closes its pipe: that is an answer to report, not a signal that
    // ends this program.
    signal(SIGPIPE, SIG_IGN);
    scored = 0;
    // Indices into records, each listed once, so workers can write their results straight into the
    // records without a lock.
    std::vector<size_t> todo;
    for (size_t i = 0; i < records.size(); i++)
        if (!(options.skipExact && records[i].exact != training_data::kNotInDatabases))
            todo.push_back(i);
    // The positions' texts are made here, where the rules are used by one thread only.
    std::vector<std::string> fens(todo.size());
    for (size_t t = 0; t < todo.size(); t++) {
        TPosition position;
        training_data::PositionOf(records[todo[t]].pieces, position);
        fens[t] = FormatFen(position);
    }
    const int workers = options.workers < 1 ? 1 : options.workers;
    std::vector<std::unique_ptr<TScoringEngine>> engines;
    for (int w = 0; w < workers; w++) {
        auto engine = std::make_unique<TScoringEngine>(options.engine);
        // Every engine is started before the first thread, so returning here leaves no thread to
        // join.
        if (!engine->Start(error)) return false;
        engines.push_back(std::move(engine));
    }
    std::atomic<size_t> next{0};
    std::atomic<long long> done{0}, good{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; w++) {
        // w is copied because the loop goes on changing it; the rest is shared by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            TScoringEngine& engine = *engines[size_t(w)];
            // Each increment hands out one index to one worker, so a slow search holds up only its
            // own thread.
            for (size_t t = next++; t < todo.size(); t = next++) {
                int score = 0;
                bool ok = engine.Running() && engine.Score(fens[t], options.depth, score);
                if (!ok) engine.Restart();
                Record& record = records[todo[t]];
                if (ok) {
                    record.score = static_cast<int16_t>(score);
                    record.flags |= training_data::kFlagScored;
                    good++;
                }
                // Counts failed positions too; otherwise the waiting loop below would not end.
                done++;
            }
        });
    }
    for (;;) {
        // Read once per round, so the last progress call reports the full total. With nothing to
        // search it is called once with 0 of 0.
        const long long d = done.load();
        if (options.progress) options.progress(d, static_cast<long long>(todo.size()));
        if (d >= static_cast<long long>(todo.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // The join comes before the engines are stopped and makes all the record changes visible to
    // the caller.
    for (std::thread& thread : threads) thread.join();
    for (auto& engine : engines) engine->Stop();
    scored = good.load();
    return true;
}
