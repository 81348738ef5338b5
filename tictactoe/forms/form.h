#pragma once

#include <QString>
#include <QWidget>

namespace forms {

// Where a form appears when it is first shown.
enum class StartUpPosition {
    Manual = 0,       // at its own Left and Top
    CenterOwner = 1,  // a form without an owner is centred on the screen
    CenterScreen = 2,
    SystemDefault = 3,  // wherever the window system puts new windows
};

// A top-level window whose controls are laid out in twips. The form's own position and size
// are those of its client area, the part inside the frame and caption.
class Form : public QWidget {
  public:
    // dpi converts twips to pixels for the form and its controls; 0 (or any value that is not
    // positive) takes the screen's.
    explicit Form(double dpi = 0);

    double Dpi() const { return dpi_; }
    int ToPixels(int twips) const;

    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    QString GetCaption() const { return windowTitle(); }

    void SetStartUpPosition(StartUpPosition position) { startUp_ = position; }
    StartUpPosition GetStartUpPosition() const { return startUp_; }

    // Client area in twips. The size applies at once; the position when a Manual form is first
    // shown.
    void Move(int left, int top, int width, int height);
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Shows the form, placing it by its start-up position the first time.
    void Show();

  private:
    double dpi_;
    StartUpPosition startUp_ = StartUpPosition::SystemDefault;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool placed_ = false;
};

}  // namespace forms
