/*
 * Keeps the answerers that tests install and the record of boxes, dialogs, beeps and quit
 * requests. Tests set an answerer and later read copies of the record; the platform layer calls
 * the functions in hooks, which store the event first and then ask the matching answerer.
 * Everything lives in one state object behind one mutex, so both sides may run on different
 * threads.
 */
#include "platform/testing.h"

#include <mutex>

namespace platform_testing {

namespace {

// The mutex guards answerers and records together, so a hook stores its event and picks up the
// answerer in one step.
struct TState {
    std::mutex mutex;
    TBoxAnswerer boxAnswerer;
    TFileAnswerer fileAnswerer;
    TDialogAnswerer dialogAnswerer;
    TChoiceAnswerer choiceAnswerer;
    std::vector<TShownBox> boxes;
    std::vector<unsigned> beeps;
    std::vector<TFileDialogShown> fileDialogs;
    std::vector<int> dialogs;
    std::vector<TChoiceShown> choices;
    std::vector<int> quits;
};

// The language makes the first construction thread-safe, so the mutex exists before anyone locks
// it.
TState& State() {
    static TState state;
    return state;
}

}  // namespace

// Applies to later boxes; a hook that has already copied the old answerer still uses that one.
void AnswerMessageBoxes(TBoxAnswerer answerer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().boxAnswerer = std::move(answerer);
}

// The copy is made under the lock, so the caller can walk through it while more boxes are
// recorded.
std::vector<TShownBox> ShownMessageBoxes() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().boxes;
}

std::vector<unsigned> Beeps() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().beeps;
}

void AnswerFileDialogs(TFileAnswerer answerer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().fileAnswerer = std::move(answerer);
}

std::vector<TFileDialogShown> ShownFileDialogs() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().fileDialogs;
}

void AnswerDialogs(TDialogAnswerer answerer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().dialogAnswerer = std::move(answerer);
}

std::vector<int> ShownDialogs() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().dialogs;
}

void AnswerChoices(TChoiceAnswerer answerer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().choiceAnswerer = std::move(answerer);
}

std::vector<TChoiceShown> ShownChoices() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().choices;
}

std::vector<int> QuitRequests() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().quits;
}

void ClearRecords() {
    // One lock covers all the lists, so no event can be recorded between two of the clears.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().boxes.clear();
    State().beeps.clear();
    State().fileDialogs.clear();
    State().dialogs.clear();
    State().choices.clear();
    State().quits.clear();
}

namespace hooks {

// The answerers run unlocked: they may show or record more.
bool AnswerBox(const TShownBox& box, int& answer) {
    TBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().boxes.push_back(box);
        // Copied so that the callable stays alive if another thread installs a new one while it
        // runs.
        answerer = State().boxAnswerer;
    }
    // On false, answer is untouched and the caller must find its own; the box stays recorded
    // either way.
    if (!answerer) return false;
    answer = answerer(box);
    return true;
}

bool AnswerFile(const TFileDialogShown& shown, std::optional<std::string>& chosen) {
    TFileAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().fileDialogs.push_back(shown);
        answerer = State().fileAnswerer;
    }
    if (!answerer) return false;
    // True with an empty chosen means Cancel, while false means that nobody was asked.
    chosen = answerer(shown);
    return true;
}

bool AnswerDialog(int resourceId, QDialog& dialog, int& result) {
    TDialogAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().dialogs.push_back(resourceId);
        answerer = State().dialogAnswerer;
    }
    if (!answerer) return false;
    // The answerer gets the dialog itself, not a copy, so it can read or change its controls
    // before the result is returned.
    result = answerer(resourceId, dialog);
    return true;
}

bool AnswerChoice(const TChoiceShown& shown, int& chosen) {
    TChoiceAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().choices.push_back(shown);
        answerer = State().choiceAnswerer;
    }
    if (!answerer) return false;
    chosen = answerer(shown);
    return true;
}

void RecordBeep(unsigned type) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().beeps.push_back(type);
}

void RecordQuit(int exitCode) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().quits.push_back(exitCode);
}

}  // namespace hooks

}  // namespace platform_testing
