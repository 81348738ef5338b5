/*
 * Writes text, newline and flush under one lock; the first failure is remembered and calls the
 * hook with the lock still held, so the hook must not call Line on the same object.
 */
#include "tools/io/output.h"

bool TOutput::Line(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    if (failed.load()) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
                         std::fputc('\n', stream) != EOF && std::fflush(stream) == 0;
    if (written) return true;
    failed.store(true);
    if (failureHook != nullptr) failureHook(failureContext);
    return false;
}
