#pragma once

#include <string>
#include <vector>

#include "platform/panels.h"

class QLabel;
class QWidget;

// A panel of lines of text beside the client window: each line a label a screen reader reads
// and the keyboard can reach, the panel named by its title.
class TTextPanel : public TPanel {
  public:
    TTextPanel(TGadgetHost* frame, const char* title);

    // The lines anew; nothing is redone when they are those shown.
    void SetLines(const std::vector<std::string>& lines);
    const std::vector<std::string>& Lines() const { return lines_; }
    // The label of line i, nullptr past the last one.
    QLabel* Line(int i) const;

  private:
    QWidget* content_;
    std::vector<QLabel*> labels_;  // children of content_; those past lines_ hidden
    std::vector<std::string> lines_;
};
