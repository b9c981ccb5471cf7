#pragma once
// The application menu as plain data: the menu builder returns it, the
// framework shows it and reports clicks on the program's own items by id.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvella_shell::framework {

// An item of the program's own, reported to the menu-event handler by `id`.
struct MenuItem {
    std::string id;
    std::string text;
    // "CmdOrCtrl+R", "CmdOrCtrl+Shift+H", "CmdOrCtrl+[": modifiers joined by
    // "+", then the key. CmdOrCtrl is Control here.
    std::optional<std::string> accelerator;
    bool enabled = true;
};

// Metadata for the standard About item.
struct AboutMetadata {
    std::optional<std::string> name;
    std::optional<std::string> version;
};

// An item the framework provides by kind, with its own text and action.
struct StandardItem {
    enum class Kind {
        About,
        Services,
        Hide,
        HideOthers,
        ShowAll,
        Quit,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        SelectAll,
        ToggleFullScreen,
        Minimize,
        Zoom,
        CloseWindow,
    };
    Kind kind;
    AboutMetadata about;  // used by About only
};

// A standard item's title: the same English text in every UI language.
constexpr std::string_view standard_title(StandardItem::Kind kind) {
    using Kind = StandardItem::Kind;
    switch (kind) {
        case Kind::About:
            return "About";
        case Kind::Services:
            return "Services";
        case Kind::Hide:
            return "Hide";
        case Kind::HideOthers:
            return "Hide Others";
        case Kind::ShowAll:
            return "Show All";
        case Kind::Quit:
            return "Quit";
        case Kind::Undo:
            return "Undo";
        case Kind::Redo:
            return "Redo";
        case Kind::Cut:
            return "Cut";
        case Kind::Copy:
            return "Copy";
        case Kind::Paste:
            return "Paste";
        case Kind::SelectAll:
            return "Select All";
        case Kind::ToggleFullScreen:
            return "Toggle Full Screen";
        case Kind::Minimize:
            return "Minimize";
        case Kind::Zoom:
            return "Zoom";
        case Kind::CloseWindow:
            return "Close Window";
    }
    return "";
}

struct Separator {};

struct MenuEntry;

struct Submenu {
    std::string title;
    bool enabled = true;
    std::vector<MenuEntry> entries;
};

struct MenuEntry {
    std::variant<MenuItem, StandardItem, Separator, Submenu> value;
};

struct Menu {
    std::vector<Submenu> submenus;
};

}  // namespace corvella_shell::framework
