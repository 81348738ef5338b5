#pragma once

#include <atomic>

#include "engine/search.h"

// The tool's side of its searches, which all go through the entry point (engine/search.h):
// the two flags of Force Move that its protocol, bench and annotate share with the engines.

extern std::atomic<bool> StopRequest;
extern std::atomic<bool> MoveReady;

// A search of position by engine with the tool's flags; limits, history and progress are the
// caller's to fill in.
TSearchRequest ToolRequest(TEngineKind engine, const TPosition& position);

// Ignores the progress of a search (bench and annotate print none).
void IgnoreSearchProgress(void* context, const TSearchProgress& progress);
