#pragma once

// Numbers of the program's resources and commands. The framework's standard commands keep
// their customary numbers so that the string table, the menu and the accelerators agree.
namespace Resource {

// Resources
inline constexpr unsigned IDR_MAINFRAME = 128;   // menu, accelerators, icon, document template string
inline constexpr unsigned IDR_KELVANETYPE = 129; // document icon
inline constexpr unsigned IDD_ABOUTBOX = 100;

// Strings
inline constexpr unsigned AFX_IDS_APP_TITLE = 57344;
inline constexpr unsigned AFX_IDS_IDLEMESSAGE = 57345;

// Window ids
inline constexpr unsigned AFX_IDW_STATUS_BAR = 59393;

// Commands of the collage view
inline constexpr unsigned ID_COLLAGE_ACTIVE = 32771;
inline constexpr unsigned ID_VIEW_CURRENTIMAGEURLS = 32773;
inline constexpr unsigned ID_COLLAGE_SETNUMBERIMAGES = 32774;
inline constexpr unsigned ID_COLLAGE_SETBACKGROUNDCOLOR = 32775;
inline constexpr unsigned ID_COLLAGE_GOTOURL = 32776;
inline constexpr unsigned ID_COLLAGE_SETPAUSEDURATION = 32777;
inline constexpr unsigned ID_VIEW_SERVERLISTING = 32778;
inline constexpr unsigned ID_VIEW_FULLSCREEN = 32795;

// Collage commands beyond the classic set, numbered apart from it.
inline constexpr unsigned ID_COLLAGE_SAVECOLLAGEAS = 32790;
inline constexpr unsigned ID_COLLAGE_MODERNWEB = 32779;

// Standard commands
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_FILE_MRU_LAST = 57631;
inline constexpr unsigned ID_EDIT_CLEAR = 57632;
inline constexpr unsigned ID_EDIT_CLEAR_ALL = 57633;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_FIND = 57636;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_REPEAT = 57640;
inline constexpr unsigned ID_EDIT_REPLACE = 57641;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_REDO = 57644;
inline constexpr unsigned ID_WINDOW_SPLIT = 57653;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_NEXT_PANE = 57680;
inline constexpr unsigned ID_PREV_PANE = 57681;

// Keyboard indicators
inline constexpr unsigned ID_INDICATOR_EXT = 59136;
inline constexpr unsigned ID_INDICATOR_REC = 59141;

// The recent-file list holds at most this many entries.
inline constexpr int RECENT_FILE_COUNT = 4;

} // namespace Resource
