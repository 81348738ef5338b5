#pragma once

#include <map>
#include <string>
#include <vector>

class TWindow;
class QDialog;
class QWidget;

// Flags of the file dialogs, with the classic values.
enum : unsigned {
    OFN_READONLY = 0x0001,
    OFN_OVERWRITEPROMPT = 0x0002,
    OFN_HIDEREADONLY = 0x0004,
    OFN_PATHMUSTEXIST = 0x0800,
    OFN_FILEMUSTEXIST = 0x1000,
};

class TOpenSaveDialog {
  public:
    // One record shared by the Open and the Save as dialogs: each starts from the name the
    // other chose last. The filter is "description|pattern|" pairs; the default extension
    // is added to a name typed without one ("*.ext" and "ext" mean the same).
    struct TData {
        explicit TData(unsigned flags = 0, const char* filter = nullptr,
                       const char* customFilter = nullptr, const char* initialDir = nullptr,
                       const char* defExt = nullptr);
        unsigned Flags;
        std::string FileName;
        std::string Filter;
        std::string CustomFilter;
        std::string InitialDir;
        std::string DefExt;
        int FilterIndex = 1;
    };

    TOpenSaveDialog(TWindow* parent, TData& data, bool save);
    virtual ~TOpenSaveDialog() = default;
    // IDOK with the chosen name in the data, or IDCANCEL with the data unchanged.
    int Execute();

  private:
    TWindow* parent_;
    TData& data_;
    bool save_;
};

class TFileOpenDialog : public TOpenSaveDialog {
  public:
    TFileOpenDialog(TWindow* parent, TData& data) : TOpenSaveDialog(parent, data, false) {}
};

class TFileSaveDialog : public TOpenSaveDialog {
  public:
    TFileSaveDialog(TWindow* parent, TData& data) : TOpenSaveDialog(parent, data, true) {}
};

// A modal dialog built from its resource description; sizes there are dialog units (a
// quarter of the font's average character width, an eighth of its height).
class TDialog {
  public:
    TDialog(TWindow* parent, int resourceId);
    virtual ~TDialog() = default;
    // The identifier of the button that closed it (IDOK for the default button), IDCANCEL
    // when it was closed otherwise, -1 when the resource is missing.
    int Execute();

    // The text of an edit control: set before Execute, which shows it; after an Execute that
    // ended with IDOK, what the user left there.
    void SetItemText(int id, const std::string& text) { texts_[id] = text; }
    std::string GetItemText(int id) const;

    // Builds the Qt dialog without showing it; nullptr when the resource is missing. A static
    // text just before an edit control labels it: its mnemonic gives the edit the keyboard, and
    // a screen reader names the edit by it.
    static QDialog* Build(int resourceId, QWidget* parent);

  private:
    TWindow* parent_;
    int resourceId_;
    std::map<int, std::string> texts_;
};

// A modal list to choose one line from, with OK and Cancel; a double click chooses too.
class TChoiceDialog {
  public:
    TChoiceDialog(TWindow* parent, std::string caption, std::string prompt,
                  std::vector<std::string> items);
    // The index of the line chosen, or -1 for Cancel (or no lines).
    int Execute();

  private:
    TWindow* parent_;
    std::string caption_, prompt_;
    std::vector<std::string> items_;
};
