#include "AcceleratorTable.h"
#include "MenuResource.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// Commands are added to the menu and key tables from many places: each number must stand for
// one command, and each key for one command.
TEST(ResourceTablesTest, EveryMenuCommandHasANumberOfItsOwn) {
    std::map<unsigned, std::string> mapItems;
    for (const SPopupMenu& popup : MainFrameMenu()) {
        for (const SMenuItem& item : popup.items) {
            if (item.IsSeparator())
                continue;
            const auto [it, bNew] = mapItems.emplace(item.nID, std::string(item.text));
            EXPECT_TRUE(bNew) << item.nID << " is both \"" << it->second << "\" and \"" << item.text << "\"";
        }
    }
}

TEST(ResourceTablesTest, EveryKeyMeansOneCommand) {
    std::map<std::string, unsigned> mapKeys;
    for (const SAccelerator& accel : MainFrameAccelerators()) {
        const auto [it, bNew] = mapKeys.emplace(std::string(accel.key), accel.nID);
        EXPECT_TRUE(bNew) << accel.key << " is bound to " << it->second << " and " << accel.nID;
    }
}

// A key named in a menu item's text ("&Full Screen\tF11") is the key that carries it out.
TEST(ResourceTablesTest, KeysShownInMenusAreBound) {
    std::set<std::pair<std::string, unsigned>> keys;
    for (const SAccelerator& accel : MainFrameAccelerators())
        keys.emplace(std::string(accel.key), accel.nID);
    for (const SPopupMenu& popup : MainFrameMenu()) {
        for (const SMenuItem& item : popup.items) {
            const auto nTab = item.text.find('\t');
            if (item.IsSeparator() || nTab == std::string_view::npos)
                continue;
            std::string strKey(item.text.substr(nTab + 1));
            if (strKey == "ESC")
                strKey = "Esc";
            EXPECT_TRUE(keys.count({strKey, item.nID})) << item.text;
        }
    }
}
