#pragma once

// Command identifiers of the menu, the accelerators and the toolbar; a toolbar bitmap bears
// its command's identifier.
enum {
    CM_FILENEW = 102,
    CM_FILEOPEN = 103,
    CM_FILESAVE = 104,
    CM_FILESAVEAS = 105,
    CM_FILEEXIT = 106,
    CM_MOVESNORMALPLAY = 112,
    CM_MOVESTWOPLAYER = 113,
    CM_MOVESAUTOPLAY = 114,
    CM_MOVESUNDO = 115,
    CM_MOVESREDO = 116,
    CM_MOVESUNDOALL = 117,
    CM_MOVESREDOALL = 118,
    CM_ACTIONCOMPUTERGO = 122,
    CM_ACTIONFORCEMOVE = 123,
    CM_BOARDINVERTBOARD = 151,
    CM_BOARDSETUP = 152,
    CM_BOARDSTARTING = 153,
    CM_BOARDCLEAR = 154,
    CM_BOARDBTURN = 155,
    CM_BOARDWTURN = 156,
    CM_OPTIONSSOUND = 252,
    CM_OPTIONSLEVEL0 = 253,
    CM_OPTIONSLEVEL1 = 254,
    CM_OPTIONSLEVEL2 = 255,
    CM_OPTIONSLEVEL3 = 256,
    CM_OPTIONSLEVEL4 = 257,
    CM_OPTIONSLEVEL5 = 258,
    CM_OPTIONSLEVEL6 = 259,
    CM_OPTIONSLEVEL7 = 260,
    CM_OPTIONSSTRONGENGINE = 261,
    CM_ABOUT = 301,
    // View popup: panels and aids beside the board. 700-719 the move list and the board
    // aids, 720-739 the end of a game and the settings, 740-759 details, openings and analysis.
    CM_VIEWMOVELIST = 701,
    CM_VIEWSQUARENUMBERS = 702,
    CM_VIEWLASTMOVE = 703,
    CM_GAMERESIGN = 720,
    CM_GAMEOFFERDRAW = 721,
    CM_GAMEDETAILS = 740,
    CM_NEWFROMOPENING = 741,
    CM_VIEWANALYSIS = 742,
    CM_HINT = 743,
};

// The popups' own identifiers.
enum {
    IDM_GAME = 101,
    IDM_MOVES = 111,
    IDM_ACTION = 121,
    IDM_OPTIONS = 131,
    IDM_LEVEL = 133,
    IDM_HELP = 141,
    IDM_BOARD = 150,
    IDM_VIEW = 700,
};

// Cursors of the mouse entry and the About dialog.
enum {
    IDC_WHITEMAN = 800,
    IDC_BLACKMAN = 801,
    IDC_WHITEKING = 802,
    IDC_BLACKKING = 803,
    IDC_HAND = 804,
    IDD_ABOUT = 1001,
    // Game Details and its edit controls.
    IDD_GAMEDETAILS = 1002,
    IDC_DETAILSEVENT = 201,
    IDC_DETAILSSITE = 202,
    IDC_DETAILSDATE = 203,
    IDC_DETAILSROUND = 204,
    IDC_DETAILSBLACK = 205,
    IDC_DETAILSWHITE = 206,
};
