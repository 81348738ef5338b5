/*
 * Records message boxes and beeps in shared in-memory lists, with a preset answer returned at once
 * in place of a user's, until Reset empties both lists and puts the answer back to IDOK.
 */
#include "platform/headless.h"

namespace headless {

namespace {
int answer = IDOK;
}

std::vector<ShownBox>& ShownBoxes() {
    static std::vector<ShownBox> boxes;
    return boxes;
}

std::vector<unsigned>& Beeps() {
    static std::vector<unsigned> beeps;
    return beeps;
}

void SetAnswer(int a) {
    answer = a;
}

void Reset() {
    ShownBoxes().clear();
    Beeps().clear();
    answer = IDOK;
}

}  // namespace headless

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
    headless::ShownBoxes().push_back({text, caption, style});
    return headless::answer;
}

void MessageBeep(unsigned type) {
    headless::Beeps().push_back(type);
}
