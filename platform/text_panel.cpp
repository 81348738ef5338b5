/*
 * Shows lines of text as labels stacked from the top of a panel. SetLines adds labels when there
 * are too few, reuses those it has and hides the surplus, so labels_ never shrinks and lines_
 * tells how many of them count.
 */
#include "platform/text_panel.h"

#include <QDockWidget>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

TTextPanel::TTextPanel(TGadgetHost* frame, const char* title)
    : TPanel(frame, title), content_(new QWidget) {
    content_->setAccessibleName(QString::fromUtf8(title ? title : ""));
    auto* layout = new QVBoxLayout(content_);
    layout->addStretch(1);
    SetContent(content_);
}

QLabel* TTextPanel::Line(int i) const {
    // Bounded by lines_, not labels_: after going from five lines to three, Line(3) is nullptr
    // although a hidden label is still there.
    return i >= 0 && size_t(i) < lines_.size() ? labels_[size_t(i)] : nullptr;
}

void TTextPanel::SetLines(const std::vector<std::string>& lines) {
    if (lines == lines_) return;
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    while (labels_.size() < lines.size()) {
        auto* label = new QLabel(content_);
        // Keeps a line that contains something like <b> from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Reached with Tab, so that a screen reader can be taken through the lines.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->setFocusPolicy(Qt::TabFocus);
        // Before the stretch that keeps the lines at the top.
        layout->insertWidget(int(labels_.size()), label);
        labels_.push_back(label);
    }
    for (size_t i = 0; i < labels_.size(); i++) {
        QLabel* label = labels_[i];
        if (i >= lines.size()) {
            label->hide();
            continue;
        }
        const QString text = QString::fromStdString(lines[i]);
        if (label->text() != text) {
            label->setText(text);
            label->setAccessibleName(text);
        }
        label->show();
    }
    lines_ = lines;
}
