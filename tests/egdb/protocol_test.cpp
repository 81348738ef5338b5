#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../tools/engine_process.h"
#include "built.h"

namespace {

namespace fs = std::filesystem;

std::string Next(EngineProcess& engine) {
    return engine.ReadLine().value_or("(nothing)");
}

TEST(EgdbProtocol, BuiltByTheCommandOpenedAndProbedDamageNamed) {
    const std::string dir = TBuiltDatabases::Fresh();
    {
        EngineProcess build({"egdb", "build", dir, "--pieces", "2", "--threads", "2"});
        ASSERT_TRUE(build.Started());
        EXPECT_EQ(Next(build).rfind("egdb 2 pieces in " + dir + ":", 0), 0u);
        EXPECT_EQ(build.Wait(), 0);
    }
    EngineProcess engine({"--egdb-cache", "1", "--egdb", dir});
    ASSERT_TRUE(engine.Started());
    EXPECT_EQ(Next(engine), "info egdb 2 pieces");

    const struct {
        const char* position;
        const char* answer;
    } probes[] = {
        {"position fen B:WK18:BK15", "probe win"},  // a capture pending
        {"position fen W:WK18:BK15", "probe win"}, {"position fen B:WK10:BK23", "probe draw"},
        {"position fen W:W14:B6", "probe loss"},   {"position startpos", "probe unknown"},
    };
    for (const auto& p : probes) {
        engine.Send(p.position);
        engine.Send("probe");
        EXPECT_EQ(Next(engine), p.answer) << p.position;
    }
    engine.Send("probe now");
    EXPECT_EQ(Next(engine), "error probe takes no arguments");
    engine.Send("egdb");
    EXPECT_EQ(Next(engine), "error egdb needs a folder");
    for (const char* bad : {"egdb-cache 0", "egdb-cache", "egdb-cache 65537", "egdb-cache 2x"}) {
        engine.Send(bad);
        EXPECT_EQ(Next(engine), "error egdb-cache needs megabytes from 1 to 65536") << bad;
    }
    engine.Send("egdb-cache 8");  // answered by nothing, and the probes read on
    engine.Send("position fen W:W14:B6");
    engine.Send("probe");
    EXPECT_EQ(Next(engine), "probe loss");

    // A king each, Black to move: damaged, then named and left out.
    const std::string kings = dir + "/db0101---.wld";
    ASSERT_TRUE(fs::exists(kings));
    fs::resize_file(kings, fs::file_size(kings) - 1);
    engine.Send("egdb " + dir);
    EXPECT_EQ(Next(engine), "error egdb: slice " + kings +
                                " short: " + std::to_string(fs::file_size(kings)) + " of " +
                                std::to_string(fs::file_size(kings) + 1) + " bytes, not used");
    EXPECT_EQ(Next(engine), "info egdb 2 pieces");
    engine.Send("position fen B:WK10:BK23");
    engine.Send("probe");
    EXPECT_EQ(Next(engine), "probe unknown");
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
    fs::remove_all(dir);
}

}  // namespace
