/*
 * Builds search requests that all point at one process-wide pair of flags.
 */
#include "tools/search/thinking.h"

std::atomic<bool> StopRequest{false};
std::atomic<bool> MoveReady{false};

TSearchRequest ToolRequest(TEngineKind engine, const TPosition& position) {
    TSearchRequest request;
    request.engine = engine;
    request.position = position;
    // Held by address, so a store made after this returns still shows through the request.
    request.stop = &StopRequest;
    request.moveReady = &MoveReady;
    request.progress = IgnoreSearchProgress;
    return request;
}

void IgnoreSearchProgress(void*, const TSearchProgress&) {}
