/*
 * Keeps the program's texts in one constant table and cuts parts out of them on request.
 * CommandPrompt and DocTemplateString both fetch a whole string through LoadResourceString and
 * then split it at line feeds. The views returned point into string literals, so they stay valid
 * for the whole run and need no freeing.
 */
#include "StringTable.h"

#include "Resource.h"

#include <utility>

namespace {

using namespace Resource;

// Order does not matter to the lookup, but if a number stood here twice the first row would win.
// The rows 57616 to 57631 cover ID_FILE_MRU_FILE1 to ID_FILE_MRU_LAST. Some menu commands, such as
// ID_COLLAGE_ACTIVE, have no row and so get an empty prompt.
constexpr std::pair<unsigned, std::string_view> kStrings[] = {
    {IDR_MAINFRAME, "Kelvane\n\nKelvane\nKelvane Files (*.kvn)\n.kvn\nKelvane.Document\nKelvane Document"},
    {AFX_IDS_APP_TITLE, "Kelvane"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {57616, "Open this document"},
    {57617, "Open this document"},
    {57618, "Open this document"},
    {57619, "Open this document"},
    {57620, "Open this document"},
    {57621, "Open this document"},
    {57622, "Open this document"},
    {57623, "Open this document"},
    {57624, "Open this document"},
    {57625, "Open this document"},
    {57626, "Open this document"},
    {57627, "Open this document"},
    {57628, "Open this document"},
    {57629, "Open this document"},
    {57630, "Open this document"},
    {57631, "Open this document"},
    {ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_FIND, "Find the specified text\nFind"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {ID_VIEW_FULLSCREEN, "Show the collage on the whole screen, without menus; F11 leaves\nFull Screen"},
    {ID_COLLAGE_SAVECOLLAGEAS,
     "Save the collage as a PNG picture, with a web page of its links if asked\nSave Collage"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_COLLAGE_MODERNWEB,
     "Crawl HTTPS pages too, follow redirects and show PNG and WebP pictures\nModern Web"},
    {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {59136, "EXT"},
    {59137, "CAP"},
    {59138, "NUM"},
    {59139, "SCRL"},
    {59140, "OVR"},
    {ID_INDICATOR_REC, "REC"},
};

} // namespace

std::string_view LoadResourceString(unsigned nID) {
    for (const auto& [nNumber, text] : kStrings) {
        if (nNumber == nID)
            return text;
    }
    return {};
}

std::string_view CommandPrompt(unsigned nID) {
    const std::string_view text = LoadResourceString(nID);
    // Without a line feed find gives npos, and substr then keeps the whole text, so "Ready" comes
    // back unchanged.
    return text.substr(0, text.find('\n'));
}

std::string_view DocTemplateString(unsigned nIndex) {
    std::string_view text = LoadResourceString(IDR_MAINFRAME);
    // Each pass drops one part and its line feed. Index 3 skips "Kelvane", an empty part and
    // "Kelvane", which leaves "Kelvane Files (*.kvn)" in front.
    for (unsigned i = 0; i < nIndex; ++i) {
        const auto nBreak = text.find('\n');
        // Index 7 ends here, since the string has six line feeds. The result looks the same as
        // part 1, which exists but is empty.
        if (nBreak == std::string_view::npos)
            return {};
        text.remove_prefix(nBreak + 1);
    }
    return text.substr(0, text.find('\n'));
}
