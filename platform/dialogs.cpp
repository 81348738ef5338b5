/*
 * Shows the program's modal dialogs as Qt widgets and gives back plain numbers and strings: a file
 * picker, dialogs laid out from resources, and a list to choose one line from. Each Execute offers
 * the request to a testing hook before it runs a Qt dialog, and a hook that answers takes the
 * place of the user. File dialogs write the chosen name into a record the caller owns, while a
 * resource dialog keeps its edit texts in a map by control id. The helpers at the top turn the
 * classic filter and extension strings into the forms Qt expects.
 */
#include "platform/dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/resources.h"
#include "platform/services.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

// The top-level Qt window around the given one; nullptr leaves the dialog without a parent.
QWidget* Owner(TWindow* window) {
    return window && window->Widget() ? window->Widget()->window() : nullptr;
}

// "description|pattern|description|pattern|" as Qt's "description (pattern)" lines.
QStringList NameFilters(const std::string& filter) {
    // "Text (*.txt)|*.txt|All|*.*|" splits into five parts, the last one empty. The loop takes the
    // pairs at 0 and 2 and stops at 4, since 4 + 1 is not below 5. The result is "Text (*.txt)"
    // and "All (*.*)".
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i], pattern = parts[i + 1];
        if (pattern.isEmpty()) continue;
        // Qt separates patterns by spaces, so "*.a;*.b" after the description "Both" gives "Both
        // (*.a *.b)". A description that already shows its pattern in brackets stays as it is, or
        // the pattern would appear twice.
        QString patterns = pattern;
        patterns.replace(';', ' ');
        out << (description.contains("(" + pattern + ")") ? description
                                                          : description + " (" + patterns + ")");
    }
    return out;
}

// "*.txt", ".txt" and "txt" all give "txt". One star and one dot at most are removed, so
// "*.tar.gz" gives "tar.gz".
QString Suffix(const std::string& defExt) {
    QString s = QString::fromStdString(defExt);
    if (s.startsWith("*")) s.remove(0, 1);
    if (s.startsWith(".")) s.remove(0, 1);
    return s;
}

// The extension of a "description (*.ext)" line with one pattern; empty for any other.
QString FilterSuffix(const QString& filter) {
    // The last brackets count, because a description may have brackets of its own before them. A
    // missing bracket gives -1, which the next test turns into an empty result.
    const qsizetype open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
    if (open < 0 || close < open) return {};
    const QString pattern = filter.mid(open + 1, close - open - 1).trimmed();
    // The search for a second star starts at 1, past the leading one. It rejects "*.*", whose star
    // after the dot is a wildcard and no extension to add to a name.
    if (!pattern.startsWith("*.") || pattern.contains(' ') || pattern.indexOf('*', 1) >= 0)
        return {};
    return pattern.mid(2);
}

// No wider than the window it serves, and the file list's columns whole: the name takes
// what the size, type and date leave.
void FitToOwner(QFileDialog& dialog, QWidget* owner) {
    dialog.setViewMode(QFileDialog::Detail);
    // "treeView" is the object name inside Qt's own file dialog, so this works only with the
    // native dialog switched off. If no such child is found, the columns keep their default
    // widths.
    if (auto* list = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        for (int i = 0; i < header->count(); i++)
            header->setSectionResizeMode(
                i, i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
    if (owner == nullptr) return;
    // The preferred width is capped by the owner's, but never goes below the minimum. With a
    // preferred width of 700, an owner of 500 and a minimum of 400 the dialog gets 500; with a
    // minimum of 550 it gets 550.
    const int width = std::max(dialog.minimumSizeHint().width(),
                               std::min(dialog.sizeHint().width(), owner->width()));
    dialog.resize(width, dialog.sizeHint().height());
}

}  // namespace

// Null pointers become empty strings here, as a std::string must not be made from null. Execute
// can then test the fields with empty() alone.
TOpenSaveDialog::TData::TData(unsigned flags, const char* filter, const char* customFilter,
                              const char* initialDir, const char* defExt)
    : Flags(flags),
      Filter(filter ? filter : ""),
      CustomFilter(customFilter ? customFilter : ""),
      InitialDir(initialDir ? initialDir : ""),
      DefExt(defExt ? defExt : "") {}

// The record is held by reference: it must outlive this object, and Execute writes the chosen name
// straight into it.
TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, bool save)
    : parent_(parent), data_(data), save_(save) {}

int TOpenSaveDialog::Execute() {
    platform_testing::TFileDialogShown shown{save_,        data_.FileName,   data_.Filter,
                                             data_.DefExt, data_.InitialDir, data_.Flags};
    std::optional<std::string> chosen;
    // A hook that answers but leaves the name unset counts as a cancel below.
    if (!platform_testing::hooks::AnswerFile(shown, chosen)) {
        QFileDialog dialog(Owner(parent_), save_ ? "Save As" : "Open");
        // FitToOwner reaches into the dialog's child widgets, which a native dialog does not
        // offer.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving must accept a name that does not exist yet. Opening insists on an existing file
        // only when the flag asks for it.
        if (save_)
            dialog.setFileMode(QFileDialog::AnyFile);
        else
            dialog.setFileMode((data_.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
        // Qt asks before overwriting unless told not to, so the missing flag is what has to be
        // passed on.
        if (!(data_.Flags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = NameFilters(data_.Filter);
        dialog.setDefaultSuffix(Suffix(data_.DefExt));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // A name typed without an extension takes the one of the file type chosen.
            auto followFilter = [&dialog, this](const QString& filter) {
                // A filter with several patterns or "*.*" has no single extension, so the record's
                // default takes over again. Without that, the extension of the filter chosen
                // before would stick.
                const QString own = FilterSuffix(filter);
                dialog.setDefaultSuffix(own.isEmpty() ? Suffix(data_.DefExt) : own);
            };
            QObject::connect(&dialog, &QFileDialog::filterSelected, followFilter);
            // FilterIndex counts from 1, so 1 selects filters[0]. Zero or a number past the end
            // leaves the dialog on its own first choice.
            const int index = data_.FilterIndex - 1;
            if (index >= 0 && index < filters.size()) {
                dialog.selectNameFilter(filters[index]);
                // The signal reports a choice made by the user, so the suffix for the starting
                // filter is set by hand.
                followFilter(filters[index]);
            }
        }
        if (!data_.InitialDir.empty())
            dialog.setDirectory(QString::fromStdString(data_.InitialDir));
        // This comes after the directory because a name with a full path moves the dialog to its
        // own folder, which then wins over InitialDir.
        if (!data_.FileName.empty()) dialog.selectFile(QString::fromStdString(data_.FileName));
        FitToOwner(dialog, Owner(parent_));
        // Lives to the end of this block and so spans the whole modal run.
        const TModalFocus focus(Owner(parent_));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first().toStdString();
    }
    // An empty name is a cancel too. FileName is written only after this test, which keeps the
    // record unchanged on a cancel.
    if (!chosen || chosen->empty()) return IDCANCEL;
    data_.FileName = *chosen;
    return IDOK;
}

TDialog::TDialog(TWindow* parent, int resourceId) : parent_(parent), resourceId_(resourceId) {}

// The font is settled first because every size is computed from it; then the controls are made in
// resource order. A parent, if given, owns the dialog, otherwise the caller must delete it.
// Control ids become object names, by which Execute finds the edits again.
QDialog* TDialog::Build(int resourceId, QWidget* parent) {
    TDialogResource res;
    if (!resources::LoadDialog(resourceId, res)) return nullptr;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QString::number(resourceId));
    dialog->setWindowTitle(QString::fromStdString(res.caption));
    // A caption with only a close box, as a modal frame has.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    QFont font = dialog->font();
    if (!res.fontName.empty()) font.setFamily(QString::fromStdString(res.fontName));
    font.setPointSize(res.fontPoints);
    dialog->setFont(font);

    // Dialog units from the font's average character size.
    const QFontMetrics fm(font);
    const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The average over the 52 letters, kept as a fraction: an advance of 364 pixels gives 7.0.
    // Rounding it here would add up to a visible error across a wide dialog.
    const double baseX = fm.horizontalAdvance(sample) / double(sample.size());
    const double baseY = fm.height();
    // Adding 0.5 rounds to the nearest pixel. With baseX 7, 50 units give 87.5, which becomes 88;
    // with baseY 16, 14 units give 28.
    auto px = [&](int du) { return int(du * baseX / 4 + 0.5); };
    auto py = [&](int du) { return int(du * baseY / 8 + 0.5); };
    dialog->setFixedSize(px(res.cx), py(res.cy));
    // Where it stands, from the top-left corner of its owner's client area (Execute).
    dialog->setProperty("dialogOrigin", QPoint(px(res.x), py(res.y)));

    QLabel* lastLabel = nullptr;  // the static text just before, if the control is one
    for (const TDialogControl& c : res.controls) {
        QWidget* w = nullptr;
        // Takes the label and clears it for every control, so a static text labels only the
        // control right after it. A button in between breaks the link to a later edit.
        QLabel* labelBefore = std::exchange(lastLabel, nullptr);
        const QString text = QString::fromStdString(c.text);
        if (c.kind == "static") {
            auto* stat = new QLabel(text, dialog);
            // Otherwise Qt could take text that looks like markup for rich text and not show it as
            // written.
            stat->setTextFormat(Qt::PlainText);
            lastLabel = stat;
            w = stat;
        } else if (c.kind == "icon") {
            auto* label = new QLabel(dialog);
            const QIcon icon = resources::LoadIcon(c.text);
            label->setPixmap(icon.pixmap(QSize(32, 32)));
            label->setAlignment(Qt::AlignCenter);
            if (c.Has("border")) label->setFrameStyle(QFrame::Box | QFrame::Plain);
            w = label;
        } else if (c.kind == "edit" && c.Has("multiline")) {
            auto* edit = new QPlainTextEdit(text, dialog);
            edit->setReadOnly(c.Has("readonly"));
            if (!c.Has("border")) edit->setFrameStyle(QFrame::NoFrame);
            w = edit;
        } else if (c.kind == "edit") {
            auto* edit = new QLineEdit(text, dialog);
            edit->setReadOnly(c.Has("readonly"));
            edit->setFrame(c.Has("border"));
            if (labelBefore != nullptr) {
                labelBefore->setBuddy(edit);
                // "&Name:" becomes "Name", since the mnemonic mark and the colon are not for
                // reading aloud.
                edit->setAccessibleName(labelBefore->text().remove('&').remove(':'));
            }
            w = edit;
        } else if (c.kind == "etched") {
            auto* line = new QFrame(dialog);
            line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
            w = line;
        } else {  // button, defbutton
            // Any kind not matched above ends here as a push button.
            auto* button = new QPushButton(text, dialog);
            const bool isDefault = c.kind == "defbutton";
            button->setDefault(isDefault);
            // Qt makes push buttons in a dialog auto-default, and the focused one would then take
            // the Enter key from the real default button.
            button->setAutoDefault(isDefault);
            const int id = c.id;
            // The id is captured by value, as the loop's control record is gone by the time of the
            // click. It becomes the result of exec.
            QObject::connect(button, &QPushButton::clicked, dialog,
                             [dialog, id] { dialog->done(id); });
            w = button;
        }
        w->setObjectName(QString::number(c.id));
        // At least one pixel each way, so an etched line with a height of 0 units is still drawn.
        w->setGeometry(px(c.x), py(c.y), std::max(px(c.cx), 1), std::max(py(c.cy), 1));
        // An icon control takes the size of its 32-pixel icon, whatever the resource says.
        if (auto* frame = qobject_cast<QLabel*>(w); frame && c.kind == "icon")
            frame->resize(32 + 2 * frame->frameWidth(), 32 + 2 * frame->frameWidth());
        // Keeps the resource's own rectangle, which cannot be recovered exactly from the rounded
        // pixels.
        w->setProperty("dialogUnits", QRect(c.x, c.y, c.cx, c.cy));
    }
    return dialog;
}

// An id that was never set gives an empty string, the same as an empty text.
std::string TDialog::GetItemText(int id) const {
    const auto found = texts_.find(id);
    return found == texts_.end() ? std::string() : found->second;
}

int TDialog::Execute() {
    QDialog* dialog = Build(resourceId_, Owner(parent_));
    if (dialog == nullptr) return -1;
    // The texts go in before the hook is asked, so a test sees the dialog as a user would. Only
    // single-line edits match; for any other id the text stays in the map untouched.
    for (const auto& [id, text] : texts_)
        if (auto* edit = dialog->findChild<QLineEdit*>(QString::number(id)))
            edit->setText(QString::fromStdString(text));
    // The origin is relative to the owner's client area, while a top-level window moves in screen
    // coordinates. Without an owner the placing is left to Qt.
    if (parent_ && parent_->Widget())
        dialog->move(parent_->Widget()->mapToGlobal(dialog->property("dialogOrigin").toPoint()));
    int result = IDCANCEL;
    if (!platform_testing::hooks::AnswerDialog(resourceId_, *dialog, result)) {
        const TModalFocus focus(Owner(parent_));
        const int code = dialog->exec();
        // done(id) ends with the button's identifier; closing by Escape or the close box
        // gives Rejected (0).
        result = code == QDialog::Rejected ? IDCANCEL : code;
    }
    // Only ids given to SetItemText before are in the map, so an edit whose text is wanted must be
    // set first, if only to an empty string. Any result other than IDOK leaves the texts as they
    // were.
    if (result == IDOK)
        for (auto& [id, text] : texts_)
            if (auto* edit = dialog->findChild<QLineEdit*>(QString::number(id)))
                text = edit->text().toStdString();
    // Must stay after the texts are read, as the edits go with the dialog.
    delete dialog;
    return result;
}

TChoiceDialog::TChoiceDialog(TWindow* parent, std::string caption, std::string prompt,
                             std::vector<std::string> items)
    : parent_(parent),
      caption_(std::move(caption)),
      prompt_(std::move(prompt)),
      items_(std::move(items)) {}

int TChoiceDialog::Execute() {
    const int count = int(items_.size());
    int chosen = -1;
    // The hook is asked even when the list is empty, and its index is checked against the list, so
    // a caller can use any result but -1 as an index.
    if (platform_testing::hooks::AnswerChoice({caption_, prompt_, items_}, chosen))
        return chosen >= 0 && chosen < count ? chosen : -1;
    if (count == 0) return -1;
    QDialog dialog(Owner(parent_));
    dialog.setWindowTitle(QString::fromStdString(caption_));
    // The layout hands its widgets to the dialog, which deletes them on return; none needs a
    // delete here.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(prompt_)));
    auto* list = new QListWidget;
    // A screen reader names the list by what it asks.
    list->setAccessibleName(QString::fromStdString(prompt_));
    for (const std::string& item : items_) list->addItem(QString::fromStdString(item));
    // The first line is selected from the start, so Enter or OK at once gives 0.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted) return -1;
    const int row = list->currentRow();
    return row >= 0 && row < count ? row : -1;
}
