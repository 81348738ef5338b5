#pragma once

// The few platform services that code below gui/ needs, without Qt. quorl links the Qt
// implementation (platform_qt); tests and headless tools link the recording double
// (platform_headless), see headless.h.

// Message box styles and answers, with the classic values.
enum : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_ICONHAND = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_ICONERROR = MB_ICONHAND,
    MB_TASKMODAL = 0x2000,
};
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Shows a modal message box with no owner window and returns the button chosen.
int ShowMessageBox(const char* text, const char* caption, unsigned style);

// The system sound for a message box style (MB_OK, MB_ICONHAND, MB_ICONASTERISK, ...).
void MessageBeep(unsigned type);
