#pragma once

#include "engine/search.h"

// quorl-engine annotate IN.pdn [-o OUT.pdn] [--movetime MS | --depth D] [--threads N]
// [--hash MB] [--egdb DIR] [--game N] [--inaccuracy N] [--mistake N] [--blunder N]
// [--plot FILE.svg|FILE.png] [--plot-size WxH] [--engine classic|strong]: the games of a PDN
// file searched move by move and written back with scores, the engine's moves and marks. args
// are the words after "annotate"; engine searches unless --engine names another. Returns the
// exit status.
int AnnotateCommand(int argc, char** argv, TEngineKind engine = TEngineKind::Strong);
