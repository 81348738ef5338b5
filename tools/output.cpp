/*
 * Writes a line, its newline and the flush under one lock.
 */
#include "output.h"

void TOutput::Line(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
