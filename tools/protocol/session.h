#pragma once

#include <cstdio>

#include "engine/search.h"

// A session of the line protocol: commands read from the descriptor in, answers written to
// output. At the end of the input the work already asked for runs to its end (a search
// without an end of its own is stopped), then the session ends. When the reader of the output
// has gone, or a write to it fails, the work is stopped and the session ends at once.
//
// egdbDir, when given, is opened first; command, when given, is taken before the input (in
// may then be -1, no input at all). The searches use engine until an engine command chooses
// another. The exit status: 1 when the output was lost or, with a command given, when any
// command was refused; else 0.
int RunSession(int in, std::FILE* output, const char* egdbDir, const char* command,
               TEngineKind engine = TEngineKind::Strong);
