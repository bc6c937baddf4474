/*
 * Keeps menus as heap objects whose addresses serve as HMENU handles, and builds a Qt menu from
 * one only while it is being tracked. A registry of live menus decides whether a handle is valid,
 * so a null or unregistered handle makes a call fail before anything is dereferenced. Calls that
 * edit or query an item by position or command id share one lookup, which also reports the menu
 * that really holds the item. Destroying a menu destroys the submenus still attached to it. The
 * lock covers the registry alone, not a menu's items.
 */
#include "afx/Menu.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QAction>
#include <QMenu>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

struct MenuItem
{
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = nullptr; // owned: destroyed with its menu
    std::string text;
};

struct Menu
{
    std::vector<MenuItem> items;
};

std::mutex g_lock;
std::unordered_set<Menu*>& Menus()
{
    // Allocated once and never freed, so the registry can still be used while other static objects
    // are being destroyed.
    static auto* set = new std::unordered_set<Menu*>;
    return *set;
}

std::function<UINT(HMENU, POINT)>& Hook()
{
    static std::function<UINT(HMENU, POINT)> h;
    return h;
}

// The cast pointer is only compared with the registered addresses here. The lock is released on
// return, so the result stays valid only as long as nobody destroys the menu.
Menu* MenuOf(HMENU h)
{
    auto* m = reinterpret_cast<Menu*>(h);
    std::lock_guard<std::mutex> guard(g_lock);
    return Menus().count(m) ? m : nullptr;
}

// The item a position or command id names; for commands, submenus are searched too.
MenuItem* FindMenuItem(HMENU h, UINT item, UINT flags, Menu** owner = nullptr,
                       size_t* index = nullptr)
{
    Menu* m = MenuOf(h);
    if (!m)
        return nullptr;
    // A position counts within this menu alone, from 0, and separators and submenus count too.
    // With 3 items, position 2 is the last and 3 finds nothing.
    if (flags & MF_BYPOSITION)
    {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = item;
        // The pointer goes into the vector, so it holds only until items are added to or removed
        // from that menu.
        return &m->items[item];
    }
    // Depth-first in item order: a submenu is searched before the items after it, and the first
    // match wins when an id occurs twice. Submenu entries and separators never match by id
    // themselves.
    for (size_t i = 0; i < m->items.size(); ++i)
    {
        MenuItem& it = m->items[i];
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item)
        {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &it;
        }
        if (it.flags & MF_POPUP)
            if (MenuItem* sub = FindMenuItem(it.popup, item, flags, owner, index))
                return sub;
    }
    return nullptr;
}

// MF_BYPOSITION says how a call finds its item and is no property of the item, so it is not
// stored. The text is copied, and a separator keeps none.
MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem it;
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = UINT(idOrPopup);
    if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    return it;
}

// Copies the items into the Qt menu, recursing for submenus. It is a snapshot: later changes to
// the menu do not reach a Qt menu already filled.
void Fill(QMenu* q, HMENU h)
{
    Menu* m = MenuOf(h);
    if (!m)
        return;
    for (const MenuItem& it : m->items)
    {
        if (it.flags & MF_SEPARATOR)
        {
            q->addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(it.text.c_str());
        if (it.flags & MF_POPUP)
        {
            QMenu* sub = q->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, it.popup);
            continue;
        }
        QAction* a = q->addAction(text);
        // TrackPopupMenu reads the command id back from here once the user has chosen.
        a->setData(it.id);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED)
        {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

} // namespace

// An empty function removes the hook and brings the Qt menu back.
void AfxSetPopupMenuHook(std::function<UINT(HMENU, POINT)> h)
{
    Hook() = std::move(h);
}

HMENU CreatePopupMenu()
{
    auto* m = new Menu;
    std::lock_guard<std::mutex> guard(g_lock);
    Menus().insert(m);
    return reinterpret_cast<HMENU>(m);
}

HMENU CreateMenu()
{
    return CreatePopupMenu();
}

// Returns FALSE for a handle that is not registered, so destroying a menu a second time does not
// free it twice while its address is unused.
BOOL DestroyMenu(HMENU h)
{
    Menu* m = MenuOf(h);
    if (!m)
        return FALSE;
    {
        // The lock ends with this block: the recursion below takes it again, and std::mutex cannot
        // be locked twice by one thread.
        std::lock_guard<std::mutex> guard(g_lock);
        Menus().erase(m);
    }
    for (MenuItem& it : m->items)
        if (it.flags & MF_POPUP)
            DestroyMenu(it.popup);
    delete m;
    return TRUE;
}

BOOL IsMenu(HMENU h)
{
    return MenuOf(h) != nullptr;
}

// A submenu has to be a live menu when it is attached; from then on it is destroyed along with
// this one.
BOOL AppendMenuA(HMENU h, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* m = MenuOf(h);
    if (!m || ((flags & MF_POPUP) && !MenuOf(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!FindMenuItem(h, position, flags, &owner, &index))
        return AppendMenuA(h, flags, idOrPopup, text); // past the end: appended
    // By command id the new item goes before the match in whichever submenu holds it, not
    // necessarily in h.
    owner->items.insert(owner->items.begin() + long(index), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

// Replaces the whole item, state included: a checked item modified without MF_CHECKED loses its
// check mark.
BOOL ModifyMenuA(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem* it = FindMenuItem(h, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Detaches a submenu without destroying it, so the caller becomes responsible for it; DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU h, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    if (!FindMenuItem(h, position, flags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    MenuItem* it = FindMenuItem(h, position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // Done before the erase, which would leave the item pointer dangling.
    if (it->flags & MF_POPUP)
        DestroyMenu(it->popup);
    owner->items.erase(owner->items.begin() + long(index));
    return TRUE;
}

int GetMenuItemCount(HMENU h)
{
    Menu* m = MenuOf(h);
    return m ? int(m->items.size()) : -1;
}

// Yields UINT(-1) for a submenu entry as well as for a bad menu or position.
UINT GetMenuItemID(HMENU h, int position)
{
    Menu* m = MenuOf(h);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return UINT(-1);
    const MenuItem& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? UINT(-1) : it.id;
}

HMENU GetSubMenu(HMENU h, int position)
{
    Menu* m = MenuOf(h);
    if (!m || position < 0 || size_t(position) >= m->items.size())
        return nullptr;
    const MenuItem& it = m->items[size_t(position)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuStringA(HMENU h, UINT item, LPSTR text, int max, UINT flags)
{
    MenuItem* it = FindMenuItem(h, item, flags);
    if (!it)
        return 0;
    // Without a buffer the answer is the full length in bytes, terminator excluded.
    if (!text || max <= 0)
        return int(it->text.size());
    // One byte is kept for the terminator: "Paste" with max 4 gives "Pas" and returns 3.
    int n = std::min(int(it->text.size()), max - 1);
    std::memcpy(text, it->text.data(), size_t(n));
    text[n] = 0;
    return n;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags)
{
    MenuItem* it = FindMenuItem(h, item, flags);
    if (!it)
        return UINT(-1);
    return it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT check)
{
    // The one argument carries both the lookup mode and the new state.
    MenuItem* it = FindMenuItem(h, item, check);
    if (!it)
        return DWORD(-1);
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT enable)
{
    MenuItem* it = FindMenuItem(h, item, enable);
    if (!it)
        return -1;
    // The earlier state is 0 for an enabled item, which differs from the -1 of an item not found.
    BOOL old = BOOL(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Blocks until the menu closes. A menu dismissed without a choice gives 0, and then no command is
// posted.
BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!MenuOf(h))
        return FALSE;
    UINT chosen = 0;
    if (Hook())
        chosen = Hook()(h, POINT{x, y});
    else
    {
        AfxEnsureApplication();
        QMenu q(afxwin::WidgetOf(owner));
        Fill(&q, h);
        if (QAction* a = q.exec(QPoint(x, y)))
            chosen = a->data().toUInt();
    }
    // With TPM_RETURNCMD the caller gets the id itself and the owner no WM_COMMAND; otherwise the
    // command is posted, so it arrives after this call has returned.
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (chosen && owner)
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen != 0;
}

// Gives one wrapper per handle and thread, owned by the thread's map, so callers must not delete
// it.
CMenu* CMenu::FromHandle(HMENU h)
{
    if (!h)
        return nullptr;
    struct Temp
    {
        std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
        ~Temp()
        {
            // Detached first, so that the wrappers' destruction at thread end leaves the menus
            // themselves alone.
            for (auto& [k, m] : map)
                m->Detach();
        }
    };
    thread_local Temp temps;
    auto& slot = temps.map[h];
    if (!slot)
        slot = std::make_unique<CMenu>();
    // Set on every call, since a caller may have detached the reused wrapper.
    slot->m_hMenu = h;
    return slot.get();
}

// Text beyond 511 bytes is cut, and the return value is the shortened length. A missing item
// empties rString.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    char buf[512];
    int n = ::GetMenuStringA(m_hMenu, nIDItem, buf, sizeof buf, nFlags);
    rString = n > 0 ? buf : "";
    return n;
}
