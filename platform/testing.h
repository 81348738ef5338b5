#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;

// For tests: answer message boxes and dialogs without a person, and read what was shown.
// With an answerer installed nothing modal is shown on the screen; without one the real
// box or dialog appears. Safe from any thread.
namespace platform_testing {

struct TShownBox {
    std::string text;
    std::string caption;
    unsigned style = 0;
    bool owned = false;  // had an owner window
};
using TBoxAnswerer = std::function<int(const TShownBox&)>;
void AnswerMessageBoxes(TBoxAnswerer answerer);  // empty: real boxes
std::vector<TShownBox> ShownMessageBoxes();
std::vector<unsigned> Beeps();

struct TFileDialogShown {
    bool save = false;
    std::string fileName;  // the name offered
    std::string filter;    // as in the dialog data
    std::string defaultExt;
    std::string initialDir;
    unsigned flags = 0;
};
// The chosen file name, or nothing for Cancel.
using TFileAnswerer = std::function<std::optional<std::string>(const TFileDialogShown&)>;
void AnswerFileDialogs(TFileAnswerer answerer);
std::vector<TFileDialogShown> ShownFileDialogs();

// Gets the dialog built from its resource, returns the identifier that ends it.
using TDialogAnswerer = std::function<int(int resourceId, QDialog& dialog)>;
void AnswerDialogs(TDialogAnswerer answerer);
std::vector<int> ShownDialogs();

// A list to choose a line from: the index chosen, or -1 for Cancel.
struct TChoiceShown {
    std::string caption;
    std::string prompt;
    std::vector<std::string> items;
};
using TChoiceAnswerer = std::function<int(const TChoiceShown&)>;
void AnswerChoices(TChoiceAnswerer answerer);
std::vector<TChoiceShown> ShownChoices();

std::vector<int> QuitRequests();  // every PostQuitMessage, with its exit code

// Forgets what was shown; the answerers stay.
void ClearRecords();

}  // namespace platform_testing

// The layer's side of the hooks.
namespace platform_testing::hooks {
bool AnswerBox(const TShownBox& box, int& answer);
bool AnswerFile(const TFileDialogShown& shown, std::optional<std::string>& chosen);
bool AnswerDialog(int resourceId, QDialog& dialog, int& result);
bool AnswerChoice(const TChoiceShown& shown, int& chosen);
void RecordBeep(unsigned type);
void RecordQuit(int exitCode);
}  // namespace platform_testing::hooks
