#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

// The recording double of services.h: what was shown, and who answers.
namespace headless {

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned style;
};

std::vector<ShownBox>& ShownBoxes();
std::vector<unsigned>& Beeps();
// The answer the next boxes get (IDOK by default).
void SetAnswer(int answer);
void Reset();

}  // namespace headless
