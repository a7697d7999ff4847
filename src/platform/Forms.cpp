/*
 * Builds the menu tree and searches it by name or short-cut. Both searches go depth first in menu
 * order, an item before its submenu, so the first of several matches wins. The name search
 * recurses through FindIn and TMenuItem::FindItem calling each other.
 */
#include "Forms.h"

namespace {

TMenuItem* FindIn(std::vector<std::unique_ptr<TMenuItem>>& items, const std::string& name)
{
    for (auto& item : items)
        if (TMenuItem* found = item->FindItem(name)) return found;
    return nullptr;
}

TMenuItem* FindShortCutIn(std::vector<std::unique_ptr<TMenuItem>>& items, int key, bool ctrl)
{
    for (auto& item : items) {
        // Ctrl must match exactly: a short-cut without Ctrl is not found while ctrl is true.
        if (item->ShortCutKey != 0 && item->ShortCutKey == key && item->ShortCutCtrl == ctrl) return item.get();
        if (TMenuItem* found = FindShortCutIn(item->Items, key, ctrl)) return found;
    }
    return nullptr;
}

}  // namespace

TMenuItem& TMenuItem::Add(const std::string& name, const std::string& caption)
{
    // Items are held by pointer, so references returned earlier stay valid when the vector grows.
    Items.push_back(std::make_unique<TMenuItem>());
    TMenuItem& item = *Items.back();
    item.Name = name;
    item.Caption = caption;
    return item;
}

TMenuItem* TMenuItem::FindItem(const std::string& name)
{
    if (Name == name) return this;
    return FindIn(Items, name);
}

TMenuItem& TMainMenu::Add(const std::string& name, const std::string& caption)
{
    Items.push_back(std::make_unique<TMenuItem>());
    TMenuItem& item = *Items.back();
    item.Name = name;
    item.Caption = caption;
    return item;
}

TMenuItem* TMainMenu::FindItem(const std::string& name)
{
    return FindIn(Items, name);
}

TMenuItem* TMainMenu::FindShortCut(int key, bool ctrl)
{
    if (key == 0) return nullptr;
    return FindShortCutIn(Items, key, ctrl);
}
