// The tree view over a Qt tree widget. Item handles are numbers of our own, never reused, so a
// handle of a deleted item is refused instead of reaching freed memory. Lines and buttons are
// drawn here as the styles ask; the selection and expansion by the user are told to the parent
// first (and may be refused), then reported.
#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"

#include "afx/AfxQt.h"
#include "WindowInternal.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <unordered_map>

using namespace afxwin;

namespace
{

// Qt::UserRole itself holds the caller's lParam, so the tree's own data starts one above it.
constexpr int kHandleRole = Qt::UserRole + 1;
// The item's image and selected image in the tree's image list (-1: none).
constexpr int kImageRole = Qt::UserRole + 2;
constexpr int kSelectedImageRole = Qt::UserRole + 3;
constexpr int kMaxItemText = 1 << 20; // GetItemText gives up on longer texts

// The Qt tree together with the state Win32 callers see: the handle table, the selection last
// reported, the image list and the background. Questions and reports to the parent go out through
// notify() and notifyPlain().
class TreeView : public QTreeWidget
{
public:
    explicit TreeView(HWND hwnd) : m_hwnd(hwnd) {}

    HWND m_hwnd;
    // Every live item by its handle, nested ones included, so its size is also the item count. An
    // entry must go before its item is deleted.
    std::unordered_map<quintptr, QTreeWidgetItem*> m_items;
    // Counts up from 1 and is not set back when the tree is emptied. Zero stays free to mean no
    // item.
    quintptr m_next = 1;
    // The selection as the parent knows it. It can differ from Qt's for a moment, between the tree
    // taking a selection and selectionTaken() reporting it.
    QTreeWidgetItem* m_selected = nullptr;
    UINT m_action = TVC_UNKNOWN;   // what the selection change under way comes from
    HIMAGELIST m_images = nullptr; // the caller's list, not owned
    COLORREF m_background = CLR_NONE;

    // The item's pictures from the image list: the normal one, and the selected one for a
    // selected row.
    void showImages(QTreeWidgetItem* it) const
    {
        QIcon icon;
        const QVariant image = it->data(0, kImageRole);
        const QVariant selected = it->data(0, kSelectedImageRole);
        if (m_images && image.isValid())
        {
            const QPixmap normal = pictureOf(image.toInt());
            icon.addPixmap(normal, QIcon::Normal);
            icon.addPixmap(selected.isValid() ? pictureOf(selected.toInt()) : normal,
                           QIcon::Selected);
        }
        // Also set when there is nothing to show: the empty icon removes a picture left from an
        // earlier image list.
        it->setIcon(0, icon);
    }
    void showAllImages()
    {
        int cx = 0, cy = 0;
        if (m_images && ImageList_GetIconSize(m_images, &cx, &cy))
            setIconSize(QSize(cx, cy));
        // The icons hold pictures copied from the list, so a new list has no effect on existing
        // items until each one is set again.
        for (auto& [handle, it] : m_items)
            showImages(it);
    }
    QPixmap pictureOf(int index) const
    {
        HICON icon = ImageList_GetIcon(m_images, index, ILD_NORMAL);
        if (!icon)
            return QPixmap();
        // ImageList_GetIcon makes a new icon that the caller owns. It is turned into a pixmap
        // first and destroyed after that.
        const QPixmap picture = QPixmap::fromImage(AfxIconImage(icon));
        ::DestroyIcon(icon);
        return picture;
    }
    void applyBackground()
    {
        QPalette p = palette();
        const QColor base =
            m_background == CLR_NONE
                ? QApplication::palette().color(QPalette::Base)
                : QColor(GetRValue(m_background), GetGValue(m_background), GetBValue(m_background));
        // A COLORREF holds red in its lowest byte: 0x00FF8000 is red 0, green 0x80, blue 0xFF.
        // CLR_NONE brings back the application's own base colour.
        p.setColor(QPalette::Base, base);
        setPalette(p);
    }

    HTREEITEM handleOf(const QTreeWidgetItem* it) const
    {
        return it ? reinterpret_cast<HTREEITEM>(quintptr(it->data(0, kHandleRole).toULongLong()))
                  : nullptr;
    }
    QTreeWidgetItem* itemOf(HTREEITEM h) const
    {
        // The handle is only a key here and is not followed, so a stale or made-up one simply
        // yields null.
        auto found = m_items.find(reinterpret_cast<quintptr>(h));
        return found == m_items.end() ? nullptr : found->second;
    }
    HTREEITEM adopt(QTreeWidgetItem* it)
    {
        const quintptr h = m_next++;
        it->setData(0, kHandleRole, QVariant::fromValue(qulonglong(h)));
        m_items[h] = it;
        return reinterpret_cast<HTREEITEM>(h);
    }
    // Drops the handles of an item and everything below it.
    void forget(QTreeWidgetItem* it)
    {
        // Children go first and the item itself last. The items must still exist, because their
        // handles are read from their data; the caller deletes them afterwards.
        for (int i = 0; i < it->childCount(); ++i)
            forget(it->child(i));
        m_items.erase(reinterpret_cast<quintptr>(handleOf(it)));
        if (m_selected == it)
            m_selected = nullptr;
    }

    // Sends a tree notification to the parent and waits for its answer. For the codes that ask
    // first, TVN_SELCHANGING and TVN_ITEMEXPANDING, nonzero means refused; a tree without a parent
    // gets 0, so nothing is refused. A null item leaves its part of the structure zeroed.
    LRESULT notify(UINT code, UINT action, QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem)
    {
        NMTREEVIEW nm{};
        nm.hdr = {m_hwnd, UINT_PTR(::GetDlgCtrlID(m_hwnd)), code};
        nm.action = action;
        describe(oldItem, nm.itemOld);
        describe(newItem, nm.itemNew);
        HWND parent = ::GetParent(m_hwnd);
        return parent
                   ? ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))
                   : 0;
    }
    LRESULT notifyPlain(UINT code)
    {
        NMHDR hdr{m_hwnd, UINT_PTR(::GetDlgCtrlID(m_hwnd)), code};
        HWND parent = ::GetParent(m_hwnd);
        return parent ? ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr))
                      : 0;
    }
    void describe(const QTreeWidgetItem* it, TVITEM& out) const
    {
        if (!it)
            return;
        out.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        out.hItem = handleOf(it);
        out.state = stateOf(it);
        out.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        out.lParam = LPARAM(it->data(0, Qt::UserRole).toLongLong());
    }

    UINT stateOf(const QTreeWidgetItem* it) const
    {
        // Selection is judged by m_selected and not by Qt, so while TVN_SELCHANGING is being
        // answered the old item is still the one marked selected.
        return (it == m_selected ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0);
    }

    // The selection the user made, once the tree has taken it.
    void selectionTaken()
    {
        const QList<QTreeWidgetItem*> now = selectedItems();
        QTreeWidgetItem* item = now.isEmpty() ? nullptr : now.front();
        // Taken and reset even if the selection turns out unchanged, so that a cause cannot stick
        // to a later, unrelated change.
        const UINT action = std::exchange(m_action, TVC_UNKNOWN);
        if (item == m_selected)
            return;
        // Updated before the parent is told, so a handler that asks for the caret item already
        // gets the new one.
        QTreeWidgetItem* old = std::exchange(m_selected, item);
        notify(TVN_SELCHANGED, action, old, item);
    }

    // An item the user opened or closed: the parent may undo it.
    void toggledByUser(QTreeWidgetItem* it, bool expanded)
    {
        const UINT action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
        if (notify(TVN_ITEMEXPANDING, action, nullptr, it))
        {
            // Qt signals after the item has changed, so a refusal sets it back. Without the
            // blocker that would emit the opposite signal and call this method again.
            QSignalBlocker block(this);
            it->setExpanded(!expanded);
            return;
        }
        notify(TVN_ITEMEXPANDED, action, nullptr, it);
    }

    // Without TVS_SHOWSELALWAYS the selection is not shown while the tree has no focus.
    void applyStyle(DWORD style)
    {
        // Makes Qt reserve a branch column for top-level items, which is where drawBranches() puts
        // their lines and buttons.
        setRootIsDecorated(style & TVS_LINESATROOT);
        QPalette p = palette();
        const QPalette::ColorGroup inactive = QPalette::Inactive;
        if (style & TVS_SHOWSELALWAYS)
        {
            p.setColor(inactive, QPalette::Highlight,
                       p.color(QPalette::Active, QPalette::Highlight));
            p.setColor(inactive, QPalette::HighlightedText,
                       p.color(QPalette::Active, QPalette::HighlightedText));
        }
        else
        {
            // The inactive highlight is given the colours of an ordinary row, which makes the
            // selection invisible while it still exists.
            p.setColor(inactive, QPalette::Highlight, p.color(inactive, QPalette::Base));
            p.setColor(inactive, QPalette::HighlightedText, p.color(inactive, QPalette::Text));
        }
        setPalette(p);
    }

protected:
    // Qt asks here what a mouse or key event should do to the selection, which makes it the place
    // to ask the parent before anything changes. After a yes the cause waits in m_action until
    // selectionTaken() reports it: a mouse press sends TVN_SELCHANGING and then TVN_SELCHANGED,
    // both with TVC_BYMOUSE.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override
    {
        const auto flags = QTreeWidget::selectionCommand(index, event);
        if (!event)
            return flags; // the program's own changes
        // The user selects by pressing a button or a key; dragging and Ctrl+click change nothing.
        const QEvent::Type type = event->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        if ((!mouse && type != QEvent::KeyPress) ||
            !(flags & (QItemSelectionModel::Select | QItemSelectionModel::ClearAndSelect)))
            return QItemSelectionModel::NoUpdate;
        auto* self = const_cast<TreeView*>(this);
        QTreeWidgetItem* target = itemFromIndex(index);
        // The parent is not asked when there is no item at the index or it is the selected one
        // already.
        if (!target || target == m_selected)
            return flags;
        const UINT action = mouse ? TVC_BYMOUSE : TVC_BYKEYBOARD;
        if (self->notify(TVN_SELCHANGING, action, m_selected, target))
            return QItemSelectionModel::NoUpdate;
        self->m_action = action;
        return flags;
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QTreeWidget::mouseReleaseEvent(e);
        // The release that ends a double click is no click of its own.
        if (e->button() == Qt::LeftButton && !std::exchange(m_afterDouble, false))
            notifyPlain(NM_CLICK);
    }

    // The parent hears of a double click first; a nonzero answer keeps the item as it is.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
        {
            // Set before the parent is asked, because the release still follows when the parent's
            // answer ends the method early.
            m_afterDouble = true;
            if (notifyPlain(NM_DBLCLK))
                return;
        }
        // Qt's own handling may open or close the item, which then goes through toggledByUser().
        QTreeWidget::mouseDoubleClickEvent(e);
    }

    // Draws the area left of an item: dotted lines first, then the button over them. The item's
    // own column is the rightmost one, with one column for each level further left.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override
    {
        QTreeWidgetItem* it = itemFromIndex(index);
        const int indent = indentation();
        // A row without a full column, such as a top-level item when the root is not decorated,
        // has no room for lines or a button.
        if (!it || rect.width() < indent)
            return;
        const DWORD style = DWORD(::GetWindowLong(m_hwnd, GWL_STYLE));
        const QColor ink = palette().color(QPalette::Disabled, QPalette::Text);
        // right() is the last pixel inside the rectangle, hence the + 1. With x from 0 to 39 and
        // an indent of 20, left is 20, cx is 30 and the parent's column is centred at 10.
        const int left = rect.right() + 1 - indent; // the item's own column
        const int cx = left + indent / 2;
        const int cy = rect.top() + rect.height() / 2;
        painter->save();
        auto hasNext = [this](QTreeWidgetItem* i)
        {
            const QTreeWidgetItem* p = i->parent();
            const int at = p ? p->indexOfChild(i) : indexOfTopLevelItem(i);
            return at + 1 < (p ? p->childCount() : topLevelItemCount());
        };
        if (style & TVS_HASLINES)
        {
            painter->setPen(QPen(ink, 1, Qt::DotLine));
            QTreeWidgetItem* parent = it->parent();
            // Only the very first top-level item has nothing above it to be joined to.
            const bool above = parent || indexOfTopLevelItem(it) > 0;
            painter->drawLine(cx, cy, left + indent - 2, cy);
            if (above)
                painter->drawLine(cx, rect.top(), cx, cy);
            if (hasNext(it))
                painter->drawLine(cx, cy, cx, rect.bottom());
            // Lines of the levels above go on past this item to their next siblings.
            int x = cx - indent;
            for (QTreeWidgetItem* a = parent; a && x >= rect.left(); a = a->parent())
            {
                // An ancestor that is the last of its siblings leaves its column empty, as its
                // line ended at its own row.
                if (hasNext(a))
                    painter->drawLine(x, rect.top(), x, rect.bottom());
                x -= indent;
            }
        }
        if ((style & TVS_HASBUTTONS) && it->childCount() > 0)
        {
            const QRect box(cx - 4, cy - 4, 9, 9);
            painter->setPen(QPen(ink, 1, Qt::SolidLine));
            painter->fillRect(box, palette().color(QPalette::Base));
            // drawRect with a one-pixel pen reaches one pixel beyond the given width and height,
            // so the outline is shrunk to stay on the filled 9x9 box.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(palette().color(QPalette::Text));
            painter->drawLine(cx - 2, cy, cx + 2, cy);
            // The upright stroke turns the minus into a plus for a closed item.
            if (!it->isExpanded())
                painter->drawLine(cx, cy - 2, cx, cy + 2);
        }
        painter->restore();
    }

private:
    bool m_afterDouble = false;
};

TreeView* TreeOf(HWND hwnd)
{
    return ContentOf<TreeView>(hwnd);
}

// A null parent handle means the top level, just as TVI_ROOT does.
bool IsRoot(HTREEITEM h)
{
    return !h || h == TVI_ROOT;
}

int InsertPosition(TreeView* v, QTreeWidgetItem* parent, HTREEITEM after, const QString& text)
{
    const int count = parent ? parent->childCount() : v->topLevelItemCount();
    auto child = [&](int i) { return parent ? parent->child(i) : v->topLevelItem(i); };
    if (after == TVI_FIRST)
        return 0;
    if (after == TVI_SORT)
    {
        int at = 0;
        // Equal texts are passed over, so a new item goes behind them: "Pear" added to "Apple",
        // "pear" lands at 2. The search stops at the first larger text and so relies on the
        // siblings being in order already.
        while (at < count && child(at)->text(0).compare(text, Qt::CaseInsensitive) <= 0)
            ++at;
        return at;
    }
    // After a sibling; anything else (TVI_LAST, an item elsewhere) goes last.
    QTreeWidgetItem* sibling = v->itemOf(after);
    if (sibling && sibling->parent() == parent)
        return (parent ? parent->indexOfChild(sibling) : v->indexOfTopLevelItem(sibling)) + 1;
    return count;
}

// Builds the item completely, then puts it into the tree and gives it a handle. Returns that
// handle, or 0 if the parent handle is unknown, which is found out before anything is allocated.
LRESULT InsertTreeItem(TreeView* v, const TVINSERTSTRUCT* in)
{
    if (!v || !in)
        return 0;
    QTreeWidgetItem* parent = IsRoot(in->hParent) ? nullptr : v->itemOf(in->hParent);
    if (!IsRoot(in->hParent) && !parent)
        return 0;
    const TVITEM& item = in->item;
    auto* it = new QTreeWidgetItem;
    if ((item.mask & TVIF_TEXT) && item.pszText)
        it->setText(0, QString::fromUtf8(item.pszText));
    if (item.mask & TVIF_PARAM)
        it->setData(0, Qt::UserRole, QVariant::fromValue(qlonglong(item.lParam)));
    if (item.mask & TVIF_IMAGE)
        it->setData(0, kImageRole, item.iImage);
    if (item.mask & TVIF_SELECTEDIMAGE)
        it->setData(0, kSelectedImageRole, item.iSelectedImage);
    v->showImages(it);
    // The text has to be set by now, since TVI_SORT compares it with the siblings.
    const int at = InsertPosition(v, parent, in->hInsertAfter, it->text(0));
    // Covers the insertion and the expansion below, so the parent receives no notifications for
    // what the program does itself.
    QSignalBlocker block(v);
    if (parent)
        parent->insertChild(at, it);
    else
        v->insertTopLevelItem(at, it);
    const HTREEITEM h = v->adopt(it);
    // Comes after the insertion because a Qt tree item keeps its expanded state in the view and
    // ignores the call while it belongs to none.
    if ((item.mask & TVIF_STATE) && (item.stateMask & TVIS_EXPANDED))
        it->setExpanded(item.state & TVIS_EXPANDED);
    return reinterpret_cast<LRESULT>(h);
}

LRESULT NextItem(TreeView* v, UINT code, HTREEITEM h)
{
    if (!v)
        return 0;
    auto handle = [v](const QTreeWidgetItem* it)
    { return reinterpret_cast<LRESULT>(v->handleOf(it)); };
    // These two and TVGN_CARET are answered before the handle is looked up, since they work
    // without a valid one. An empty tree gives 0.
    if (code == TVGN_ROOT || (code == TVGN_CHILD && IsRoot(h)))
        return handle(v->topLevelItem(0));
    if (code == TVGN_CARET)
        return handle(v->m_selected);
    QTreeWidgetItem* it = v->itemOf(h);
    if (!it)
        return 0;
    QTreeWidgetItem* parent = it->parent();
    const int at = parent ? parent->indexOfChild(it) : v->indexOfTopLevelItem(it);
    auto sibling = [&](int i)
    { return parent ? parent->child(i) : v->topLevelItem(i); }; // null past either end
    switch (code)
    {
        case TVGN_NEXT:
            return handle(sibling(at + 1));
        case TVGN_PREVIOUS:
            return at > 0 ? handle(sibling(at - 1)) : 0;
        case TVGN_PARENT:
            return handle(parent);
        case TVGN_CHILD:
            return handle(it->child(0));
        default:
            return 0;
    }
}

// Selects an item for the program, or nothing when h is null. The parent is asked first and told
// afterwards, as with a selection by the user, but with TVC_UNKNOWN as the cause. An unknown
// handle or a refusal gives FALSE; the item already selected gives TRUE without any notification.
LRESULT SelectTreeItem(TreeView* v, HTREEITEM h)
{
    if (!v)
        return FALSE;
    QTreeWidgetItem* target = h ? v->itemOf(h) : nullptr;
    if (h && !target)
        return FALSE;
    if (target == v->m_selected)
        return TRUE;
    if (v->notify(TVN_SELCHANGING, TVC_UNKNOWN, v->m_selected, target))
        return FALSE;
    {
        // Keeps selectionTaken() and toggledByUser() from running; the change is reported once,
        // below. The block ends before that, so the handler runs with the tree's signals on again.
        QSignalBlocker block(v);
        if (target)
        {
            // The item is made visible: the branches above it open.
            for (QTreeWidgetItem* p = target->parent(); p; p = p->parent())
                p->setExpanded(true);
            v->setCurrentItem(target);
            v->scrollToItem(target);
        }
        else
        {
            v->clearSelection();
        }
    }
    // As in selectionTaken(), the new selection is stored before the parent hears of it.
    QTreeWidgetItem* old = std::exchange(v->m_selected, target);
    v->notify(TVN_SELCHANGED, TVC_UNKNOWN, old, target);
    return TRUE;
}

LRESULT ExpandItem(TreeView* v, UINT code, HTREEITEM h)
{
    QTreeWidgetItem* it = v ? v->itemOf(h) : nullptr;
    if (!it || it->childCount() == 0)
        return FALSE;
    // The two low bits hold the action: collapse 1, expand 2, toggle 3. Higher flags are dropped,
    // so 0x8001 acts as a plain collapse.
    const UINT action = code & TVE_TOGGLE;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE && action != TVE_TOGGLE)
        return FALSE;
    // Expansion by the program is not announced to the parent.
    QSignalBlocker block(v);
    it->setExpanded(action == TVE_TOGGLE ? !it->isExpanded() : action == TVE_EXPAND);
    return TRUE;
}

LRESULT DeleteTreeItem(TreeView* v, HTREEITEM h)
{
    if (!v)
        return FALSE;
    QSignalBlocker block(v);
    if (IsRoot(h))
    {
        v->clear();
        // clear() has deleted the items, so the table and m_selected would otherwise point to
        // freed memory. m_next keeps counting, and old handles stay unknown.
        v->m_items.clear();
        v->m_selected = nullptr;
        return TRUE;
    }
    QTreeWidgetItem* it = v->itemOf(h);
    if (!it)
        return FALSE;
    // Has to come before the delete: it reads the handles of the item and of its children, which
    // are deleted along with it.
    v->forget(it);
    delete it;
    // When the selected item goes, Qt may select a neighbour. Clearing that keeps the tree in step
    // with m_selected, which is null now.
    if (!v->m_selected)
        v->clearSelection();
    return TRUE;
}

// Fills in only the fields named in the mask and leaves the others as the caller set them. An
// unknown handle changes nothing and gives FALSE.
LRESULT GetTreeItem(TreeView* v, TVITEM* io)
{
    QTreeWidgetItem* it = v && io ? v->itemOf(io->hItem) : nullptr;
    if (!it)
        return FALSE;
    if (io->mask & TVIF_TEXT)
        CopyText(it->text(0), io->pszText, io->cchTextMax);
    if (io->mask & TVIF_PARAM)
        io->lParam = LPARAM(it->data(0, Qt::UserRole).toLongLong());
    // Only the requested bits are returned: an item selected (0x02) and expanded (0x20) gives 0x20
    // for a state mask of 0x20.
    if (io->mask & TVIF_STATE)
        io->state = v->stateOf(it) & io->stateMask;
    if (io->mask & TVIF_CHILDREN)
        io->cChildren = it->childCount() > 0 ? 1 : 0;
    // An item that was never given an image reports index 0.
    if (io->mask & TVIF_IMAGE)
        io->iImage = it->data(0, kImageRole).isValid() ? it->data(0, kImageRole).toInt() : 0;
    if (io->mask & TVIF_SELECTEDIMAGE)
        io->iSelectedImage =
            it->data(0, kSelectedImageRole).isValid() ? it->data(0, kSelectedImageRole).toInt() : 0;
    return TRUE;
}

LRESULT SetTreeItem(TreeView* v, const TVITEM* in)
{
    QTreeWidgetItem* it = v && in ? v->itemOf(in->hItem) : nullptr;
    if (!it)
        return FALSE;
    if ((in->mask & TVIF_TEXT) && in->pszText)
        it->setText(0, QString::fromUtf8(in->pszText));
    if (in->mask & TVIF_PARAM)
        it->setData(0, Qt::UserRole, QVariant::fromValue(qlonglong(in->lParam)));
    if (in->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
    {
        if (in->mask & TVIF_IMAGE)
            it->setData(0, kImageRole, in->iImage);
        if (in->mask & TVIF_SELECTEDIMAGE)
            it->setData(0, kSelectedImageRole, in->iSelectedImage);
        // Called once after both indexes are stored, as the icon is built from the two together.
        v->showImages(it);
    }
    // The expanded bit is the one state taken from here; stateMask has to name it, otherwise the
    // item stays as it is.
    if ((in->mask & TVIF_STATE) && (in->stateMask & TVIS_EXPANDED))
    {
        QSignalBlocker block(v);
        it->setExpanded(in->state & TVIS_EXPANDED);
    }
    return TRUE;
}

} // namespace

LRESULT CALLBACK afxwin::TreeViewProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Read anew for each message. The helpers below accept a null tree and answer with 0 or FALSE.
    TreeView* v = TreeOf(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            v = new TreeView(hwnd);
            v->setHeaderHidden(true);
            v->setColumnCount(1);
            v->setFrameShape(QFrame::NoFrame);
            v->setSelectionMode(QAbstractItemView::SingleSelection);
            v->setUniformRowHeights(true);
            v->applyStyle(DWORD(::GetWindowLong(hwnd, GWL_STYLE)));
            // These signals stand for what the user does, because the functions that change the
            // tree for the program block them.
            QObject::connect(v, &QTreeWidget::itemSelectionChanged, [v] { v->selectionTaken(); });
            QObject::connect(v, &QTreeWidget::itemExpanded,
                             [v](QTreeWidgetItem* it) { v->toggledByUser(it, true); });
            QObject::connect(v, &QTreeWidget::itemCollapsed,
                             [v](QTreeWidgetItem* it) { v->toggledByUser(it, false); });
            HostContent(hwnd, v, true);
            return 0;
        }
        case TVM_INSERTITEM:
            return InsertTreeItem(v, reinterpret_cast<const TVINSERTSTRUCT*>(l));
        case TVM_DELETEITEM:
            return DeleteTreeItem(v, reinterpret_cast<HTREEITEM>(l));
        case TVM_EXPAND:
            return ExpandItem(v, UINT(w), reinterpret_cast<HTREEITEM>(l));
        case TVM_GETCOUNT:
            return v ? LRESULT(v->m_items.size()) : 0;
        case TVM_GETNEXTITEM:
            return NextItem(v, UINT(w), reinterpret_cast<HTREEITEM>(l));
        case TVM_SELECTITEM:
            // Only the caret can be set; other codes give FALSE.
            return w == TVGN_CARET ? SelectTreeItem(v, reinterpret_cast<HTREEITEM>(l)) : FALSE;
        case TVM_GETITEM:
            return GetTreeItem(v, reinterpret_cast<TVITEM*>(l));
        case TVM_SETITEM:
            return SetTreeItem(v, reinterpret_cast<const TVITEM*>(l));
        case TVM_SETIMAGELIST:
        {
            if (!v || w != TVSIL_NORMAL)
                return 0;
            // The caller gets the former list back and remains the owner of both, so nothing is
            // destroyed here.
            HIMAGELIST old = std::exchange(v->m_images, reinterpret_cast<HIMAGELIST>(l));
            v->showAllImages();
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETIMAGELIST:
            return v && w == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(v->m_images) : 0;
        case TVM_SETBKCOLOR:
        {
            if (!v)
                return LRESULT(CLR_NONE);
            const COLORREF old = std::exchange(v->m_background, COLORREF(l));
            v->applyBackground();
            return LRESULT(old);
        }
        case TVM_GETBKCOLOR:
            return v ? LRESULT(v->m_background) : LRESULT(CLR_NONE);
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, WC_TREEVIEW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT in{};
    in.hParent = hParent;
    in.hInsertAfter = hInsertAfter;
    in.item.mask = TVIF_TEXT;
    // The cast is only for the structure's type: InsertTreeItem reads the text and does not write
    // to it.
    in.item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&in);
}

// Returns an empty string for an unknown handle as well as for an item without text.
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // Grows the buffer until the whole text fits.
    for (int size = 256; size <= kMaxItemText; size *= 2)
    {
        std::string buffer(size_t(size), '\0');
        TVITEM item{};
        item.mask = TVIF_TEXT;
        item.hItem = hItem;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        if (!GetItem(&item))
            return CString();
        const size_t n = strnlen(buffer.data(), buffer.size());
        // A cut may fall up to three bytes short so as not to split a character, so a nearly full
        // buffer does not prove the text complete. At size 256, 251 bytes are accepted, while 252
        // lead to another try with 512.
        if (n + 4 < size_t(size)) // room for one more character of up to four bytes
            return CString(buffer.c_str());
    }
    return CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    TVITEM item{};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    // A null text changes nothing, yet the call succeeds for a known item, since SetTreeItem skips
    // null pointers.
    item.pszText = const_cast<LPSTR>(lpszItem);
    return SetItem(&item);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // Zero can mean an unknown handle or an item whose data is zero.
    return GetItem(&item) ? DWORD_PTR(item.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    TVITEM item{};
    item.mask = TVIF_PARAM;
    item.hItem = hItem;
    // The value is stored as a number and handed back unchanged; whatever it may point to remains
    // the caller's.
    item.lParam = LPARAM(dwData);
    return SetItem(&item);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEM item{};
    item.mask = TVIF_STATE;
    item.hItem = hItem;
    item.stateMask = nStateMask;
    // Zero stands for an unknown handle too, not only for an item with none of the requested bits
    // set.
    return GetItem(&item) ? item.state : 0;
}
