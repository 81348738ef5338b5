#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>
#include <vector>

// Resources are compiled into the program with Qt's resource system, under
// ":/resources/<kind>/<name>": menus and accelerator tables as small text tables, bitmaps,
// cursors and icons as XPM pictures, dialogs as text descriptions. The text formats are
// parsed here; every parser names the line of the first fault it finds.

struct TMenuEntry {
    enum TKind { Item, Separator, Popup };
    TKind kind = Item;
    int id = 0;
    std::string text;
    std::vector<TMenuEntry> items;  // of a popup
    // Items marked radio that follow each other form one group, of which one is checked.
    bool radio = false;
};

struct TAccelerator {
    int key = 0;        // a Qt::Key
    bool ctrl = false;  // the modifiers that must be held
    bool shift = false;
    bool alt = false;
    int command = 0;
};

struct TDialogControl {
    std::string kind;  // static, edit, icon, etched, button, defbutton
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string text;                  // the icon's resource name for an icon
    std::vector<std::string> styles;   // readonly, multiline, border
    bool Has(const char* style) const;
};

struct TDialogResource {
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    int fontPoints = 8;
    std::string fontName;
    std::vector<std::string> styles;  // caption, sysmenu, modalframe
    std::vector<TDialogControl> controls;
};

namespace resources {

// Text of a resource file, false when there is none.
bool ReadText(const char* kind, const std::string& fileName, std::string& text);
std::string Path(const char* kind, const std::string& fileName);

// The parsers: false with a message naming the line when the text is not valid.
bool ParseMenu(const std::string& text, std::vector<TMenuEntry>& bar, std::string& error);
bool ParseAccelerators(const std::string& text, std::vector<TAccelerator>& table,
                       std::string& error);
bool ParseDialog(const std::string& text, TDialogResource& dialog, std::string& error);

// Loaders by resource name or number; false (or a null picture) with a message on stderr
// when the resource is missing or broken.
bool LoadMenu(const std::string& name, std::vector<TMenuEntry>& bar);
bool LoadAccelerators(const std::string& name, std::vector<TAccelerator>& table);
bool LoadDialog(int id, TDialogResource& dialog);
QPixmap LoadBitmap(int id);
QIcon LoadIcon(const std::string& name);  // every size the program holds
bool HasCursor(int id);                   // safe on any thread
// A cursor picture and its hot spot, read from the XPM header.
bool LoadCursor(int id, QPixmap& picture, int& hotX, int& hotY);
// The hot spot in an XPM text's values line, false when it has none.
bool XpmHotSpot(const std::string& xpm, int& hotX, int& hotY);

}  // namespace resources
