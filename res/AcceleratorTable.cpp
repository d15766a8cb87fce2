/*
 * Pairs each main-window key with a command number and hands the fixed table out as a read-only
 * view.
 */
#include "AcceleratorTable.h"

#include "Resource.h"

namespace {

using namespace Resource;

// A command may take several rows: undo, cut, copy and paste each have two keys.
constexpr SAccelerator kAccelerators[] = {
    {"Esc", ID_COLLAGE_ACTIVE},  {"Ctrl+N", ID_FILE_NEW},    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_SAVE},    {"Ctrl+Z", ID_EDIT_UNDO},   {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},     {"Shift+Del", ID_EDIT_CUT}, {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+Ins", ID_EDIT_COPY},  {"Ctrl+V", ID_EDIT_PASTE},  {"Shift+Ins", ID_EDIT_PASTE},
    {"F6", ID_NEXT_PANE},        {"Shift+F6", ID_PREV_PANE}, {"Ctrl+Q", ID_APP_EXIT},
    {"F11", ID_VIEW_FULLSCREEN},
};

} // namespace

std::span<const SAccelerator> MainFrameAccelerators() {
    return kAccelerators;
}
