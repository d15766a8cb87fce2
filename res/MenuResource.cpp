/*
 * Lays out the main window's menu bar as constant data: one array per drop-down, joined by a bar
 * table whose spans point at those arrays. Nothing is copied, and static storage keeps the
 * returned view valid for the whole run.
 */
#include "MenuResource.h"

#include "Resource.h"

namespace {

using namespace Resource;

// The key names after the tabs are only text. The bindings themselves are in kAccelerators, so a
// changed key has to be changed in both tables.
constexpr SMenuItem kFileMenu[] = {
    {"&New\tCtrl+N", ID_FILE_NEW},
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    {"&Save\tCtrl+S", ID_FILE_SAVE},
    {"Save &As...", ID_FILE_SAVE_AS},
    {"", 0},
    {"Recent File", ID_FILE_MRU_FILE1},
    {"", 0},
    {"E&xit\tCtrl+Q", ID_APP_EXIT},
};

constexpr SMenuItem kEditMenu[] = {
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO},   {"", 0},
    {"Cu&t\tCtrl+X", ID_EDIT_CUT},     {"&Copy\tCtrl+C", ID_EDIT_COPY},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE},
};

constexpr SMenuItem kViewMenu[] = {
    {"&Current Image URLs", ID_VIEW_CURRENTIMAGEURLS},
    {"&Server Listing", ID_VIEW_SERVERLISTING},
    {"", 0},
    {"&Full Screen\tF11", ID_VIEW_FULLSCREEN},
};

// The access keys within this menu are all different: A, N, P, B, G, S and M.
constexpr SMenuItem kCollageMenu[] = {
    {"&Active\tESC", ID_COLLAGE_ACTIVE},
    {"", 0},
    {"Set &Number Images", ID_COLLAGE_SETNUMBERIMAGES},
    {"Set &Pause Duration", ID_COLLAGE_SETPAUSEDURATION},
    {"Set &Background Color", ID_COLLAGE_SETBACKGROUNDCOLOR},
    {"&Go To URL...", ID_COLLAGE_GOTOURL},
    {"", 0},
    {"&Save Collage As...", ID_COLLAGE_SAVECOLLAGEAS},
    {"", 0},
    {"&Modern Web", ID_COLLAGE_MODERNWEB},
};

constexpr SMenuItem kHelpMenu[] = {
    {"&About Kelvane...", ID_APP_ABOUT},
};

constexpr SPopupMenu kMenuBar[] = {
    {"&File", kFileMenu},       {"&Edit", kEditMenu}, {"&View", kViewMenu},
    {"&Collage", kCollageMenu}, {"&Help", kHelpMenu},
};

} // namespace

std::span<const SPopupMenu> MainFrameMenu() {
    return kMenuBar;
}
