// The standard controls. Buttons, edits, combo boxes and list boxes hold a Qt widget over their
// client area and tell their parent what the user did with WM_COMMAND; statics are drawn here.
#include "afx/AfxWin.h"

#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"

#include "WindowInternal.h"

#include "win/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <cstring>
#include <mutex>

using namespace afxwin;

namespace
{

// The control's id goes in the low word and the notification code in the high word, with the
// control's handle in lParam. SendMessage returns only after the parent has handled it, so callers
// bring the control to its final state first: the parent may ask for its text or check state from
// inside the handler. A control without a parent tells nobody.
void NotifyParent(HWND hwnd, UINT code)
{
    HWND parent = ::GetParent(hwnd);
    if (parent)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code),
                      reinterpret_cast<LPARAM>(hwnd));
}

// Read from the window at each call instead of being kept, so the signal handlers that call it see
// style bits changed after the control was made.
DWORD StyleOf(HWND hwnd)
{
    return DWORD(::GetWindowLong(hwnd, GWL_STYLE));
}

// QLineEdit's own most characters: no limit of ours.
constexpr int kNoLimit = 32767;

// FALSE also for a handle that has no widget behind it; the text helpers below then take the UTF-8
// way.
bool IsAnsi(HWND hwnd)
{
    const AfxWidget* wd = WidgetOf(hwnd);
    return wd && wd->m_ansi;
}

// A control's `char` text as its Qt control shows it: the program's own UTF-8, or a site's text
// in the station's ANSI code page (AfxSetAnsiText).
QString ToQString(HWND hwnd, LPCSTR text)
{
    // A null pointer becomes an empty text, so WM_SETTEXT with lParam 0 clears the control.
    if (!text)
        return QString();
    return IsAnsi(hwnd) ? QString::fromStdString(win::AnsiToUtf8(text)) : QString::fromUtf8(text);
}

// For message handlers, which get the text pointer as an LPARAM.
QString ToQString(HWND hwnd, LPARAM l)
{
    return ToQString(hwnd, reinterpret_cast<LPCSTR>(l));
}

// The way back from ToQString(): both go by IsAnsi(), so a text leaves the control in the encoding
// in which it came in. Lengths told to the program must be taken from these bytes and not from the
// QString, whose size counts UTF-16 units.
QByteArray ToBytes(HWND hwnd, const QString& s)
{
    if (!IsAnsi(hwnd))
        return s.toUtf8();
    const std::string bytes = win::Utf8ToAnsi(s.toStdString());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// What a control holding a site's text keeps beside its Qt control: what it showed of the bytes
// it was given, so that a text the operator left as it was goes back as those bytes, and the rule
// of typing: characters the code page has, no more bytes than the limit. The text as given is
// taken whatever it holds (bytes that begin no character, more bytes than the limit), and a text
// over the limit may shrink. Installed as the validator of a line edit.
class AnsiText : public QValidator
{
public:
    // The parent is the hosted Qt widget. It owns this object, and AnsiOf() finds it again by
    // searching that widget's direct children.
    AnsiText(HWND hwnd, QObject* parent) : QValidator(parent), m_hwnd(hwnd) {}

    int m_limit = 0;        // bytes; 0: none
    // ShowEditText() and ShowComboText() raise it around their change. Takes() then accepts
    // whatever comes and still notes it as the last text.
    bool m_setting = false; // the program sets the text: nothing to refuse

    // The control now shows `shown` for the bytes of its window text.
    void Given(const QString& shown)
    {
        // Both texts are set, so an edit refused right afterwards falls back to what the program
        // gave, and Bytes() answers with the window text until the operator changes something.
        m_given = shown;
        m_last = shown;
    }
    // Whether an edit that leads to `text` is taken; a taken text becomes the last one.
    bool Takes(const QString& text) const
    {
        // The comparisons come before Fits(), which has to convert the whole text. They also let
        // through a text that would not fit by itself: the one already shown, and the one first
        // given, so the operator can always return to it.
        if (!m_setting && text != m_last && text != m_given && !Fits(text))
            return false;
        // Noted even though the method is const, which is why m_last is mutable:
        // QValidator::validate() is const, and the shrink rule in Fits() needs the text before the
        // edit.
        m_last = text;
        return true;
    }
    const QString& Last() const { return m_last; }
    // The bytes of the control's text: the ones it was given while it shows them unchanged.
    QByteArray Bytes(const QString& shown) const
    {
        // The window text must still be what Given() was called for, so WM_SETTEXT passes through
        // BaseProc before the text is shown. Typing something and deleting it again brings the
        // given bytes back too, since only the shown texts are compared.
        const AfxWidget* wd = WidgetOf(m_hwnd);
        if (wd && shown == m_given)
            return QByteArray(wd->m_text.data(), qsizetype(wd->m_text.size()));
        return ToBytes(m_hwnd, shown);
    }
    // The answer is never Intermediate: QLineEdit drops an edit judged Invalid at once, so the
    // field does not pass through a text that Takes() refuses.
    State validate(QString& input, int&) const override
    {
        return Takes(input) ? Acceptable : Invalid;
    }

private:
    bool Fits(const QString& text) const
    {
        // Set by the conversion when the code page has no character for something in the text;
        // such a text is refused whatever its length.
        bool lacking = false;
        const size_t bytes = win::Utf8ToAnsi(text.toStdString(), CP_ACP, &lacking).size();
        if (lacking || text.contains(QChar::ReplacementCharacter))
            return false;
        // The limit counts code page bytes. In a double-byte code page a limit of 5 takes two
        // double-byte characters and one single-byte one (2 + 2 + 1), but not three double-byte
        // ones (6). A text already over the limit may only get shorter: with a limit of 8 and 10
        // bytes shown, deleting down to 9 is taken because 9 < 10, while typing up to 11 is
        // refused.
        return m_limit <= 0 || bytes <= size_t(m_limit) ||
               bytes < win::Utf8ToAnsi(m_last.toStdString()).size();
    }

    HWND m_hwnd;
    QString m_given;        // what the control showed of its window text
    mutable QString m_last; // the text last taken
};

// Null for a control with UTF-8 text and for one without an edit, such as a button or a drop-down
// list, because AfxSetAnsiText() makes the object for editable controls only. Callers take null to
// mean the ordinary Qt behaviour.
AnsiText* AnsiOf(HWND hwnd)
{
    const AfxWidget* wd = WidgetOf(hwnd);
    return wd && wd->m_ansi && wd->m_content
               ? wd->m_content->findChild<AnsiText*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// The bytes of what an edit (or a combo box's edit) shows.
QByteArray TextBytes(HWND hwnd, const QString& shown)
{
    // WM_GETTEXT and WM_GETTEXTLENGTH both come through here, so the length told always belongs to
    // the bytes that are copied.
    const AnsiText* ansi = AnsiOf(hwnd);
    return ansi ? ansi->Bytes(shown) : ToBytes(hwnd, shown);
}

// Copies text into a caller's buffer of unknown size (as Win32 does for these messages).
LRESULT CopyOut(HWND hwnd, const QString& s, LPARAM l)
{
    // The caller must have room for the text and its zero, that is, one byte more than the
    // matching length message returns. With a null buffer nothing is copied and the length alone
    // comes back; the zero is not counted in it.
    const QByteArray b = ToBytes(hwnd, s);
    if (l)
    {
        std::memcpy(reinterpret_cast<char*>(l), b.constData(), size_t(b.size()));
        reinterpret_cast<char*>(l)[b.size()] = 0;
    }
    return LRESULT(b.size());
}

// Copies text into a buffer of `max` bytes, its zero included, cut on a character boundary.
LRESULT CopyOutBounded(HWND hwnd, const QByteArray& b, WPARAM max, LPARAM l)
{
    // Without room for even the closing zero nothing is written.
    if (!l || max == 0)
        return 0;
    // One byte is kept for the zero. For UTF-8 the cut steps back while the first byte left out is
    // a continuation byte (10xxxxxx). With "aé", the bytes 61 C3 A9, and max 3, n starts at 2; A9
    // is a continuation byte, so n becomes 1; C3 is none, so "a" is copied and 1 returned. When
    // the whole text fits, n equals the size and the loop does not look past the end.
    size_t n = std::min(size_t(b.size()), size_t(max) - 1);
    if (IsAnsi(hwnd))
        n = win::FitAnsi(std::string_view(b.constData(), size_t(b.size())), n);
    else
        while (n > 0 && n < size_t(b.size()) &&
               (static_cast<unsigned char>(b[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    std::memcpy(reinterpret_cast<char*>(l), b.constData(), n);
    reinterpret_cast<char*>(l)[n] = 0;
    return LRESULT(n);
}

// The common last step of making a control with a Qt widget inside. StrongFocus lets the widget
// take the focus by Tab as well as by a click.
void Adopt(HWND hwnd, QWidget* content)
{
    content->setFocusPolicy(Qt::StrongFocus);
    HostContent(hwnd, content, true);
}

// ---- buttons ----

bool IsRadio(DWORD style)
{
    // The button types are numbers in the low bits and not single flags, so the style is masked
    // and compared as a whole.
    DWORD t = style & BS_TYPEMASK;
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Clears the other radio buttons of the group after a click on an automatic one. With the siblings
// A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A, clears A and B, skips C
// itself and stops at D.
void UncheckGroup(HWND hwnd)
{
    // The group runs from the nearest WS_GROUP sibling before to the next one after.
    HWND first = hwnd;
    // A button that carries WS_GROUP itself is the start of its group. Without such a sibling
    // before it, the group starts at the first sibling of all.
    while (!(StyleOf(first) & WS_GROUP))
    {
        HWND prev = ::GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND b = first; b; b = ::GetWindow(b, GW_HWNDNEXT))
    {
        // The start of the group normally has WS_GROUP as well, so it must not end the walk; the
        // next one that has it belongs to the following group.
        if (b != first && (StyleOf(b) & WS_GROUP))
            break;
        // Other controls may stand between the radio buttons and are left alone. BM_SETCHECK tells
        // the parent nothing, so a click leads to one BN_CLICKED, from the button clicked.
        if (b != hwnd && IsRadio(StyleOf(b)))
            ::SendMessage(b, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A push button its owner draws (BS_OWNERDRAW): pressed, focused and disabled as it stands.
class OwnerButton : public QPushButton
{
public:
    explicit OwnerButton(HWND hwnd) : m_hwnd(hwnd) {}

protected:
    // The owner paints into an image in memory, which is then copied to the button in one go. The
    // image is first filled with the face colour, so that whatever the owner leaves out looks like
    // a plain button surface.
    void paintEvent(QPaintEvent*) override
    {
        const QRect rc = rect();
        // An empty image cannot be painted on.
        if (rc.isEmpty())
            return;
        QImage image(rc.size(), QImage::Format_RGB32);
        image.fill(AfxQColor(::GetSysColor(COLOR_3DFACE)));
        UINT state = 0;
        if (isDown())
            state |= ODS_SELECTED;
        if (hasFocus())
            state |= ODS_FOCUS;
        if (!isEnabled())
            state |= ODS_DISABLED;
        // A button has no items, so the item number and the item data are 0. The image covers the
        // whole button, hence the origin at (0, 0).
        OwnerDrawItem(m_hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, rc, image, QPoint(), 0);
        QPainter(this).drawImage(0, 0, image);
    }

private:
    HWND m_hwnd;
};

// Window procedure of "BUTTON". WM_CREATE picks a Qt widget by the type bits, and the other
// messages ask ContentOf() for the class they need. A message that does not suit the button, such
// as BM_SETCHECK to a push button, finds null there and does nothing.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg)
    {
        case WM_CREATE:
        {
            const DWORD style = StyleOf(hwnd);
            const auto* cs = reinterpret_cast<LPCREATESTRUCT>(l);
            // The caption may be null, which gives an empty text. It is read as UTF-8 here;
            // WM_SETTEXT later goes by the control's own text mode.
            const QString text = QString::fromUtf8(cs->lpszName ? cs->lpszName : "");
            const DWORD type = style & BS_TYPEMASK;
            QAbstractButton* b = nullptr;
            // A group box is no QAbstractButton and has no click to report, so it is adopted here
            // and leaves before the connection below.
            if (type == BS_GROUPBOX)
            {
                Adopt(hwnd, new QGroupBox(text));
                return 0;
            }
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                type == BS_AUTO3STATE)
            {
                auto* c = new QCheckBox(text);
                c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
                b = c;
            }
            else if (IsRadio(style))
            {
                auto* r = new QRadioButton(text);
                // Qt would group radio buttons by their parent widget. Here the group goes by
                // WS_GROUP among the sibling windows, and UncheckGroup() keeps it, so Qt's own
                // rule is turned off.
                r->setAutoExclusive(false);
                b = r;
            }
            else if (type == BS_OWNERDRAW)
                b = new OwnerButton(hwnd);
            else
            {
                auto* p = new QPushButton(text);
                p->setDefault(type == BS_DEFPUSHBUTTON);
                b = p;
            }
            // Qt sends clicked after it has already changed the check state, for a click of the
            // operator and for BM_CLICK alike. The handler corrects that state by the button's
            // type, and only then tells the parent. The type is the one the button was created
            // with.
            QObject::connect(b, &QAbstractButton::clicked,
                             [hwnd, b, type](bool)
                             {
                                 // Plain check boxes and radio buttons change only when their owner
                                 // says so.
                                 if (type == BS_CHECKBOX || type == BS_RADIOBUTTON ||
                                     type == BS_3STATE)
                                 {
                                     // A checked BS_CHECKBOX has been unchecked by Qt when this
                                     // runs and is checked again here. During BN_CLICKED the owner
                                     // therefore reads the state from before the click, and sets
                                     // the new one with BM_SETCHECK if it wants it.
                                     QSignalBlocker block(b);
                                     b->setChecked(!b->isChecked());
                                 }
                                 else if (type == BS_AUTORADIOBUTTON)
                                 {
                                     // With Qt's exclusion off, a click on a button already on
                                     // would turn it off. An automatic radio button stays on
                                     // instead, and the rest of its group is cleared.
                                     QSignalBlocker block(b);
                                     b->setChecked(true);
                                     UncheckGroup(hwnd);
                                 }
                                 // Sent last, so that a parent reading the buttons in its handler
                                 // finds the group settled.
                                 NotifyParent(hwnd, BN_CLICKED);
                             });
            Adopt(hwnd, b);
            return 0;
        }
        // Push buttons, owner-drawn buttons and group boxes have no check state and answer 0,
        // which is BST_UNCHECKED.
        case BM_GETCHECK:
            if (auto* c = ContentOf<QCheckBox>(hwnd))
                return c->checkState() == Qt::Checked            ? BST_CHECKED
                       : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                 : BST_UNCHECKED;
            if (auto* r = ContentOf<QRadioButton>(hwnd))
                return r->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            return 0;
        // A value other than the known ones unchecks. Checking a radio button this way leaves the
        // others of its group as they are; only a click goes through UncheckGroup().
        case BM_SETCHECK:
            if (auto* c = ContentOf<QCheckBox>(hwnd))
            {
                QSignalBlocker block(c);
                c->setCheckState(w == BST_CHECKED         ? Qt::Checked
                                 : w == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
            }
            else if (auto* r = ContentOf<QRadioButton>(hwnd))
            {
                QSignalBlocker block(r);
                r->setChecked(w == BST_CHECKED);
            }
            return 0;
        // The check state sits in the lowest bits and the pressed and focus flags are added above
        // it: a checked box that has the focus gives 1 | 8 = 9.
        case BM_GETSTATE:
        {
            auto* b = ContentOf<QAbstractButton>(hwnd);
            LRESULT s = ::SendMessage(hwnd, BM_GETCHECK, 0, 0);
            if (b && b->isDown())
                s |= BST_PUSHED;
            if (b && b->hasFocus())
                s |= BST_FOCUS;
            return s;
        }
        case BM_SETSTATE:
            if (auto* b = ContentOf<QAbstractButton>(hwnd))
                b->setDown(w != 0);
            return 0;
        case BM_SETSTYLE:
        {
            // Only the low word, which holds the button's own style bits, is replaced; the WS_
            // bits in the high word stay. Style 0x50010000 with w = 1 becomes 0x50010001. The Qt
            // widget made in WM_CREATE stays the same one, and just the default mark of a push
            // button follows.
            LONG style = ::GetWindowLong(hwnd, GWL_STYLE);
            ::SetWindowLong(hwnd, GWL_STYLE, LONG((DWORD(style) & 0xFFFF0000u) | (w & 0xFFFF)));
            if (auto* p = ContentOf<QPushButton>(hwnd))
                p->setDefault((w & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            return 0;
        }
        // Goes through Qt's click(), so state changes and BN_CLICKED follow as for the operator's
        // click. Qt ignores the call on a disabled button.
        case BM_CLICK:
            if (auto* b = ContentOf<QAbstractButton>(hwnd))
                b->click();
            return 0;
        case WM_SETTEXT:
        {
            // BaseProc handles the window text itself; the Qt widget has its own copy, which must
            // be set as well or the old caption stays on the screen.
            LRESULT r = BaseProc(hwnd, msg, w, l);
            if (auto* b = ContentOf<QAbstractButton>(hwnd))
                b->setText(ToQString(hwnd, l));
            else if (auto* g = ContentOf<QGroupBox>(hwnd))
                g->setTitle(ToQString(hwnd, l));
            return r;
        }
        // Tells the dialog code what sort of button this is, for example whether it may carry the
        // default mark.
        case WM_GETDLGCODE:
        {
            const DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
            return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                  : type == BS_PUSHBUTTON  ? DLGC_UNDEFPUSHBUTTON
                                  : IsRadio(StyleOf(hwnd)) ? DLGC_RADIOBUTTON
                                                           : 0);
        }
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- edits ----

QString EditText(const QLineEdit* line, const QPlainTextEdit* multi)
{
    // An edit holds one of the two widgets and the other pointer is null; with both null the text
    // is empty.
    return line ? line->text() : multi ? multi->toPlainText() : QString();
}

// Shows the edit's window text; a site's text remembers what it showed of it.
void ShowEditText(HWND hwnd, QLineEdit* line, QPlainTextEdit* multi, const QString& text)
{
    // The flag must be up during the change, because Qt reports the new text from within it and
    // that may lead into AnsiText::Takes(). Given() takes the text read back from the widget and
    // not `text`: the widget may hold it differently, as a multi-line edit does with line breaks,
    // and later comparisons are made against what the widget returns.
    AnsiText* ansi = AnsiOf(hwnd);
    if (ansi)
        ansi->m_setting = true;
    if (line)
        line->setText(text);
    else if (multi)
        multi->setPlainText(text);
    if (ansi)
    {
        ansi->m_setting = false;
        ansi->Given(EditText(line, multi));
    }
}

// A multi-line edit puts back what its site's text does not take (a line edit's validator keeps
// it from coming in); TRUE when it did.
bool RefusedInMultiLine(HWND hwnd, QPlainTextEdit* e)
{
    // Takes() notes a text it accepts as the last one, so calling this for every change keeps the
    // text to go back to up to date.
    const AnsiText* ansi = AnsiOf(hwnd);
    if (!ansi || ansi->Takes(e->toPlainText()))
        return false;
    const QString last = ansi->Last();
    // The cursor goes back to where it stood before the refused edit. With "abcd" and the cursor
    // after "b", typing "x" gives "abxcd" with the cursor at 3; 3 - (5 - 4) = 2, after "b" again.
    const int at = e->textCursor().position() - int(e->toPlainText().size() - last.size());
    // Without the block, putting the text back would raise textChanged again, come back into this
    // function and tell the parent of a change that did not last.
    QSignalBlocker block(e);
    e->setPlainText(last);
    QTextCursor cursor = e->textCursor();
    // Replacing a selection can make the difference in length larger than the position, so the
    // result is kept within the text.
    cursor.setPosition(std::clamp(at, 0, int(last.size())));
    e->setTextCursor(cursor);
    return true;
}

// Window procedure of "EDIT". ES_MULTILINE at creation decides between QPlainTextEdit and
// QLineEdit, so one of the two pointers is null afterwards, and both are during WM_CREATE.
// Programs exchange bytes with it while the widget holds Unicode: texts come in through
// ToQString() and go out through TextBytes().
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* line = ContentOf<QLineEdit>(hwnd);
    auto* multi = ContentOf<QPlainTextEdit>(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            const DWORD style = StyleOf(hwnd);
            const auto* cs = reinterpret_cast<LPCREATESTRUCT>(l);
            const QString text = QString::fromUtf8(cs->lpszName ? cs->lpszName : "");
            if (style & ES_MULTILINE)
            {
                auto* e = new QPlainTextEdit(text);
                e->setFrameShape(QFrame::NoFrame);
                e->setReadOnly(style & ES_READONLY);
                QObject::connect(e, &QPlainTextEdit::textChanged,
                                 [hwnd, e]
                                 {
                                     // The refusal comes first, so the parent hears EN_CHANGE only
                                     // for a text that stays.
                                     if (!RefusedInMultiLine(hwnd, e))
                                         NotifyParent(hwnd, EN_CHANGE);
                                 });
                Adopt(hwnd, e);
            }
            else
            {
                auto* e = new QLineEdit(text);
                e->setFrame(false);
                e->setReadOnly(style & ES_READONLY);
                if (style & ES_PASSWORD)
                    e->setEchoMode(QLineEdit::Password);
                e->setAlignment((style & ES_CENTER)  ? Qt::AlignHCenter
                                : (style & ES_RIGHT) ? Qt::AlignRight
                                                     : Qt::AlignLeft);
                if (style & ES_NUMBER)
                    e->setInputMask(QString());
                // Connected after the first text is in the widget, so creating the edit sends no
                // EN_CHANGE.
                QObject::connect(e, &QLineEdit::textChanged,
                                 [hwnd, e, style](const QString& t)
                                 {
                                     // A numeric field filters what has already come in, pasted
                                     // text included. For "12a" the digits "12" are set, which
                                     // raises textChanged once more; that inner call finds nothing
                                     // to remove and tells the parent. The outer call must then
                                     // return, or EN_CHANGE would be sent twice for one edit.
                                     if ((style & ES_NUMBER) && !t.isEmpty())
                                     {
                                         QString digits;
                                         for (QChar c : t)
                                             if (c.isDigit())
                                                 digits += c;
                                         if (digits != t)
                                         {
                                             e->setText(digits);
                                             return;
                                         }
                                     }
                                     NotifyParent(hwnd, EN_CHANGE);
                                 });
                Adopt(hwnd, e);
            }
            return 0;
        }
        case WM_SETTEXT:
            // BaseProc goes first: for ANSI text, AnsiText::Bytes() hands out the window text as
            // long as the edit shows it unchanged, so it must be the new one by the time the edit
            // shows it.
            BaseProc(hwnd, msg, w, l);
            ShowEditText(hwnd, line, multi, ToQString(hwnd, l));
            return TRUE;
        case WM_GETTEXT:
            // The text comes from the widget and not from the window text, which does not follow
            // the operator's typing. w counts the closing zero.
            return CopyOutBounded(hwnd, TextBytes(hwnd, EditText(line, multi)), w, l);
        // The closing zero is not counted, so a buffer needs one byte more than this.
        case WM_GETTEXTLENGTH:
            return LRESULT(TextBytes(hwnd, EditText(line, multi)).size());
        // A negative start removes the selection and a negative end means the end of the text.
        // With five characters, (0, -1) selects all five; (4, 2) is put in order and selects two
        // characters from position 2.
        case EM_SETSEL:
            if (line)
            {
                int len = int(line->text().size());
                int a = int(w), b = int(l);
                if (a < 0)
                    line->deselect();
                else
                {
                    if (b < 0 || b > len)
                        b = len;
                    a = std::min(a, len);
                    line->setSelection(std::min(a, b), std::abs(b - a));
                }
            }
            return 0;
        case EM_GETSEL:
        {
            // Without a selection both ends are the cursor position; Qt's selectionStart() would
            // give -1 then. Either pointer may be null. The return value packs the two positions
            // into 16 bits each, so larger ones come back whole only through the pointers.
            int a = 0, b = 0;
            if (line)
            {
                a = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
                b = line->hasSelectedText() ? line->selectionEnd() : a;
            }
            if (w)
                *reinterpret_cast<DWORD*>(w) = DWORD(a);
            if (l)
                *reinterpret_cast<DWORD*>(l) = DWORD(b);
            return MAKELRESULT(a, b);
        }
        // Qt's insert puts the new text in place of the selection, or at the cursor when there is
        // none. In a line edit the result goes through the validator, so ANSI text that does not
        // fit is not taken from here either.
        case EM_REPLACESEL:
            if (line)
                line->insert(ToQString(hwnd, l));
            else if (multi)
                multi->insertPlainText(ToQString(hwnd, l));
            return 0;
        // The alignment is the part of the style that can follow a later change; the other style
        // bits are read when the edit is made or set by their own messages.
        case WM_STYLECHANGED:
            if (line && w == WPARAM(GWL_STYLE))
                line->setAlignment((StyleOf(hwnd) & ES_CENTER)  ? Qt::AlignHCenter
                                   : (StyleOf(hwnd) & ES_RIGHT) ? Qt::AlignRight
                                                                : Qt::AlignLeft);
            return 0;
        case WM_CHAR:
            // A typed key's character: the field takes the key press itself.
            if (PassInputToQt(hwnd, msg))
                return 0;
            // A character sent to the field types it, as a key press would.
            if (line && !line->isReadOnly())
            {
                if (w == VK_BACK)
                    line->backspace();
                else if (w >= 0x20 && w != 0x7F)
                    line->insert(QString(QChar(char16_t(w))));
            }
            return 0;
        // The limit counts bytes for ANSI text and Qt's characters otherwise. 0 lifts it in both
        // cases, stored as 0 in AnsiText and as kNoLimit in the line edit. Qt cuts a text that is
        // already longer, while AnsiText leaves it and lets it only shrink.
        case EM_LIMITTEXT:
            if (AnsiText* ansi = AnsiOf(hwnd))
                ansi->m_limit = int(std::min<WPARAM>(w, kNoLimit));
            else if (line)
                line->setMaxLength(w ? int(w) : kNoLimit);
            return 0;
        case EM_GETLIMITTEXT:
            // The 0 that AnsiText keeps for "none" is told as kNoLimit, the same number a line
            // edit without a limit gives.
            if (const AnsiText* ansi = AnsiOf(hwnd))
                return ansi->m_limit ? ansi->m_limit : kNoLimit;
            return line ? line->maxLength() : 0;
        // The style bit is changed together with the widget, so that code reading the window's
        // style finds the state the field is really in.
        case EM_SETREADONLY:
            if (line)
                line->setReadOnly(w != 0);
            if (multi)
                multi->setReadOnly(w != 0);
            ::SetWindowLong(
                hwnd, GWL_STYLE,
                LONG(w ? (StyleOf(hwnd) | ES_READONLY) : (StyleOf(hwnd) & ~ES_READONLY)));
            return TRUE;
        case EM_SETPASSWORDCHAR:
            if (line)
                line->setEchoMode(w ? QLineEdit::Password : QLineEdit::Normal);
            return 0;
        case EM_GETLINECOUNT:
            return multi ? multi->document()->blockCount() : 1;
        case WM_SETFOCUS:
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        // Asks the dialog code to leave characters and arrow keys to the edit. With ES_WANTRETURN
        // it wants all keys, so that Enter starts a new line instead of pressing the default
        // button.
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   ((StyleOf(hwnd) & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- statics ----

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // There is no Qt widget inside a static: its text and picture are painted on the window itself
    // in WM_PAINT, and the messages that change them ask for a repaint.
    switch (msg)
    {
        case WM_CREATE:
            if (AfxWidget* wd = WidgetOf(hwnd))
            {
                wd->m_font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
                // A static takes no focus, so Tab passes over it.
                wd->setFocusPolicy(Qt::NoFocus);
            }
            return 0;
        case WM_SETTEXT:
        {
            LRESULT r = BaseProc(hwnd, msg, w, l);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        // The picture's handle is kept in the window's user data, so that slot is not free for
        // other use on a static. The handle is not owned: the old one goes back to the caller, and
        // WM_PAINT only reads the one that is set.
        case STM_SETIMAGE:
        {
            HANDLE old = reinterpret_cast<HANDLE>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
            ::SetWindowLongPtr(hwnd, GWLP_USERDATA, l);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            return ::GetWindowLongPtr(hwnd, GWLP_USERDATA);
        case WM_ERASEBKGND:
            return 1; // painted whole in WM_PAINT
        case WM_PAINT:
        {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            const DWORD style = StyleOf(hwnd);
            const DWORD type = style & SS_TYPEMASK;
            HWND parent = ::GetParent(hwnd);
            ::SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            ::SetBkColor(dc, GetSysColor(COLOR_3DFACE));
            // The parent is asked after the default colours are set, so what it sets in the device
            // context wins. The brush it returns fills the background; with no parent or no brush
            // the face colour is used. The brush stays the parent's and is not deleted here.
            HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(::SendMessage(
                                        parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(hwnd)))
                                  : nullptr;
            if (!brush)
                brush = GetSysColorBrush(COLOR_3DFACE);
            switch (type)
            {
                case SS_BLACKRECT:
                    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    break;
                case SS_GRAYRECT:
                    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
                    break;
                case SS_WHITERECT:
                    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                    break;
                case SS_BLACKFRAME:
                    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    break;
                // All three use the same etched edge: along the top only, along the left only, or
                // all around.
                case SS_ETCHEDHORZ:
                case SS_ETCHEDVERT:
                case SS_ETCHEDFRAME:
                    DrawEdge(dc, &rc, EDGE_ETCHED,
                             type == SS_ETCHEDHORZ   ? BF_TOP
                             : type == SS_ETCHEDVERT ? BF_LEFT
                                                     : BF_RECT);
                    break;
                case SS_BITMAP:
                {
                    FillRect(dc, &rc, brush);
                    HBITMAP bmp =
                        reinterpret_cast<HBITMAP>(::GetWindowLongPtr(hwnd, GWLP_USERDATA));
                    BITMAP bm{};
                    // GetObjectA gives 0 for a handle that is no bitmap, and then only the
                    // background is drawn.
                    if (bmp && ::GetObjectA(bmp, sizeof bm, &bm))
                    {
                        HDC mem = CreateCompatibleDC(dc);
                        HGDIOBJ old = SelectObject(mem, bmp);
                        int x = 0, y = 0;
                        // A client width of 100 and a bitmap 40 wide give x = 30. A bitmap 140
                        // wide gives x = -20, so it is cut by the same amount on both sides.
                        // Without the style the picture stands in the upper left corner.
                        if (style & SS_CENTERIMAGE)
                        {
                            x = (rc.right - bm.bmWidth) / 2;
                            y = (rc.bottom - bm.bmHeight) / 2;
                        }
                        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                        // The bitmap has to be out of the memory context before that is deleted,
                        // as it goes on being used by its owner.
                        SelectObject(mem, old);
                        DeleteDC(mem);
                    }
                    break;
                }
                default:
                {
                    FillRect(dc, &rc, brush);
                    // Shows at most 1023 bytes of the text; the last place is for the zero.
                    char text[1024];
                    ::GetWindowTextA(hwnd, text, sizeof text);
                    UINT fmt = DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0) |
                               (type == SS_CENTER  ? DT_CENTER
                                : type == SS_RIGHT ? DT_RIGHT
                                                   : 0);
                    // DT_VCENTER works on a single line only, so the word break has to go when the
                    // text is centred vertically.
                    if (style & SS_CENTERIMAGE)
                        fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
                    ::SetBkMode(dc, TRANSPARENT);
                    // GetWindowTextA returns the bytes as they were set, and the drawing call
                    // takes UTF-8, so a text in the code page is converted first.
                    const std::string shown = IsAnsi(hwnd) ? win::AnsiToUtf8(text) : text;
                    ::DrawTextA(dc, shown.c_str(), -1, &rc, fmt);
                    break;
                }
            }
            // Drawn last, over the fill and the contents, which would cover it otherwise.
            if (style & SS_SUNKEN)
                DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        // A static is silent unless it was made with SS_NOTIFY; the same goes for the double
        // click.
        case WM_LBUTTONDOWN:
            if (StyleOf(hwnd) & SS_NOTIFY)
                NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (StyleOf(hwnd) & SS_NOTIFY)
                NotifyParent(hwnd, STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- combo boxes ----

bool OwnerDrawn(DWORD style)
{
    return style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
}

// Kept apart from Qt::UserRole, where the item's data value lives, so that setting one leaves the
// other alone.
constexpr int kItemHeightRole = Qt::UserRole + 1; // variable items: their own height
// Used both for cutting the field out of the box and for working out the box's height from the
// field's, so the two always agree.
constexpr int kFieldInset = 3;                    // the selection field inside the box's frame

// A list of items its owner draws: what the item delegate asks of it.
class OwnerItems
{
public:
    virtual ~OwnerItems() = default;
    virtual HWND window() const = 0;
    virtual UINT ownerType() const = 0;
    // In pixels. The delegate takes it for the size of a row.
    virtual int itemHeight(int row) const = 0;
    // The value the program gave with the item; the owner gets it as itemData when it draws. 0 for
    // a row that does not exist.
    virtual ULONG_PTR data(int row) const = 0;
};

// A combo box whose items and selection field its owner may draw (WM_DRAWITEM).
class ComboWidget : public QComboBox, public OwnerItems
{
public:
    explicit ComboWidget(HWND hwnd) : m_hwnd(hwnd) {}

    HWND window() const override { return m_hwnd; }
    UINT ownerType() const override { return ODT_COMBOBOX; }

    HWND m_hwnd;
    int m_fieldHeight = 0; // owner-drawn: the selection field (CB_SETITEMHEIGHT -1)
    int m_itemHeight = 0;  // owner-drawn fixed: every list item

    int itemHeight(int row) const override
    {
        // With variable heights each item has its own; one for which none is stored yet takes the
        // common height.
        if (StyleOf(m_hwnd) & CBS_OWNERDRAWVARIABLE)
        {
            const QVariant v = itemData(row, kItemHeightRole);
            return v.isValid() ? v.toInt() : m_itemHeight;
        }
        return m_itemHeight;
    }
    ULONG_PTR data(int row) const override
    {
        // The row can be -1 when nothing is selected, because paintEvent() passes on the current
        // index as it is.
        return row >= 0 && row < count() ? ULONG_PTR(itemData(row).toLongLong()) : 0;
    }
    // The selection field as the owner sees it: inside the frame, left of the arrow.
    QRect fieldRect() const
    {
        // In a box of 100 by 24 the inset of 3 leaves x from 3 to 96 and y from 3 to 20, 18 pixels
        // high; an arrow that starts at x = 80 moves the right end to 79. FitField() does the
        // reverse sum, 18 + 2 * 3 = 24, so the field gets the height that was asked for.
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRect arrow =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        QRect r = rect().adjusted(kFieldInset, kFieldInset, -kFieldInset, -kFieldInset);
        if (arrow.isValid() && arrow.left() > r.left())
            r.setRight(arrow.left() - 1);
        return r;
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // An editable box keeps its line edit over the field, so only its list is the owner's to
        // draw.
        if (!OwnerDrawn(StyleOf(m_hwnd)) || isEditable())
        {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // Qt draws just the frame and the arrow; the text and the icon are taken out, because the
        // field's contents come from the owner.
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field = fieldRect();
        if (field.isEmpty())
            return;
        QImage image(field.size(), QImage::Format_RGB32);
        image.fill(AfxQColor(::GetSysColor(isEnabled() ? COLOR_WINDOW : COLOR_3DFACE)));
        UINT state = ODS_COMBOBOXEDIT;
        if (!isEnabled())
            state |= ODS_DISABLED;
        else if (hasFocus() && !(view() && view()->isVisible()))
            state |= ODS_SELECTED | ODS_FOCUS;
        const int cur = currentIndex();
        // With nothing selected the item number is -1 and the data 0, and the owner is still
        // asked, so that it can draw an empty field. The field is described in the box's
        // coordinates, while the image begins at the field's corner.
        OwnerDrawItem(m_hwnd, ODT_COMBOBOX, cur, ODA_DRAWENTIRE, state, field, image,
                      field.topLeft(), data(cur));
        p.drawImage(field.topLeft(), image);
    }

    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        // The owner draws the field differently with and without the focus, so both focus events
        // repaint the whole box.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        update();
    }
};

// Draws the items of an owner-drawn list (a combo box's or a list box's) through its owner.
class OwnerItemDelegate : public QStyledItemDelegate
{
public:
    // The view owns the delegate. Callers pass the same widget as items and as view, so neither
    // pointer outlives its object while the delegate is in use.
    OwnerItemDelegate(OwnerItems* items, QWidget* view)
        : QStyledItemDelegate(view), m_items(items), m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // At least as wide as the view, so that the owner can draw, and the selection can fill,
        // the full row.
        return QSize(std::max(option.rect.width(), m_view->width()),
                     m_items->itemHeight(index.row()));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The row's place in the list. The owner is given these coordinates, though the image
        // holds the one row only; OwnerDrawItem() shifts the drawing by the row's corner.
        const QRect rc = option.rect;
        if (rc.isEmpty())
            return;
        QImage image(rc.size(), QImage::Format_RGB32);
        image.fill(AfxQColor(::GetSysColor(COLOR_WINDOW)));
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        // A combo box's list shows its focus on the selected item.
        if ((option.state & QStyle::State_HasFocus) ||
            (m_items->ownerType() == ODT_COMBOBOX && (option.state & QStyle::State_Selected)))
            state |= ODS_FOCUS;
        if (!(option.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        OwnerDrawItem(m_items->window(), m_items->ownerType(), index.row(), ODA_DRAWENTIRE, state,
                      rc, image, rc.topLeft(), m_items->data(index.row()));
        painter->drawImage(rc.topLeft(), image);
    }

    // The list lays its rows out again after heights changed.
    void relayout(QAbstractItemModel* model)
    {
        // Rows carry their sizes in the delegate and not in the model, so the view must be told of
        // each change or it keeps the sizes it worked out before.
        for (int i = 0; i < model->rowCount(); ++i)
            emit sizeHintChanged(model->index(i, 0));
    }

private:
    OwnerItems* m_items;
    QWidget* m_view;
};

// Asks the owner for the height of an owner-drawn item (-1: a combo box's selection field).
int AskItemHeight(HWND hwnd, UINT type, int item, ULONG_PTR data, int height)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    // The structure is filled in before the parent is asked, so a parent that does not answer
    // leaves the standard height passed in. For the selection field `item` is -1, which the owner
    // sees as the largest UINT.
    MEASUREITEMSTRUCT mis{
        type, UINT(::GetDlgCtrlID(hwnd)), UINT(item), UINT(rc.right), UINT(height), data};
    if (HWND parent = ::GetParent(hwnd))
        ::SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The same upper bound that CB_SETITEMHEIGHT and LB_SETITEMHEIGHT set. The comparison is
    // unsigned, so a height that the owner wrote as a negative number also ends at 255.
    return int(std::min<UINT>(mis.itemHeight, 255));
}

// The closed box follows the selection field's height.
void FitField(HWND hwnd, ComboWidget* c)
{
    AfxWidget* wd = WidgetOf(hwnd);
    // A negative dropped height marks a box that does not fold up, and such a box keeps the size
    // it was given.
    if (!wd || wd->m_droppedHeight < 0)
        return;
    // A field of 18 with window edges of 2 above and 2 below gives 18 + 2 * 3 + 4 = 28 for the
    // whole window.
    wd->m_closedHeight =
        c->m_fieldHeight + 2 * kFieldInset + wd->m_edges.top() + wd->m_edges.bottom();
    wd->resize(wd->width(), wd->m_closedHeight);
    c->update();
}

void RelayoutItems(QAbstractItemView* view)
{
    // A view with Qt's own delegate has nothing to lay out by owner heights and is left alone.
    if (auto* d = dynamic_cast<OwnerItemDelegate*>(view->itemDelegate()))
    {
        d->relayout(view->model());
        view->doItemsLayout(); // now, so that a paint before the next event loop turn sees it
    }
}

// Inserts an item; owner-drawn boxes without strings keep the value as the item's data.
int InsertComboItem(HWND hwnd, ComboWidget* c, int at, LPARAM l)
{
    const DWORD style = StyleOf(hwnd);
    // An owner-drawn box without CBS_HASSTRINGS gets a value in lParam, which must not be read as
    // a pointer to text.
    const bool strings = !OwnerDrawn(style) || (style & CBS_HASSTRINGS);
    QSignalBlocker block(c);
    // Qt selects the first item put into an empty box by itself, so the selection is noted before
    // and set again after.
    const int keep = c->currentIndex();
    // Adding to the list leaves the typed text alone.
    const QString typed = c->isEditable() ? c->currentText() : QString();
    c->insertItem(at, strings ? ToQString(hwnd, l) : QString());
    if (!strings)
        c->setItemData(at, QVariant::fromValue(qlonglong(l)));
    // The selection stays on the same item: with item 2 selected, inserting at 1 moves it to 3,
    // and inserting at 5 leaves it at 2. No selection (-1) stays none.
    c->setCurrentIndex(keep >= at && keep >= 0 ? keep + 1 : keep);
    if (c->isEditable())
        c->setEditText(typed);
    // Asked after the value is stored, because the owner is given the item's data with
    // WM_MEASUREITEM and may work out the height from it.
    if (style & CBS_OWNERDRAWVARIABLE)
    {
        c->setItemData(at, AskItemHeight(hwnd, ODT_COMBOBOX, at, c->data(at), c->m_itemHeight),
                       kItemHeightRole);
        RelayoutItems(c->view());
    }
    return at;
}

// Searches in a circle from the item after `after` and looks at that item last: with 4 items and
// after = 2 the order is 3, 0, 1, 2. An `after` outside the list, such as -1, means from the top.
// An exact search compares whole texts and the other only their beginnings, both without regard to
// case. An empty list gives CB_ERR.
int FindItem(QComboBox* c, int after, const QString& s, bool exact)
{
    const int n = c->count();
    for (int k = 1; k <= n; ++k)
    {
        int i = (after + k) % n;
        if (after < 0 || after >= n)
            i = k - 1;
        const QString item = c->itemText(i);
        if (exact ? item.compare(s, Qt::CaseInsensitive) == 0
                  : item.startsWith(s, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

// Shows the window text in a combo box's edit; a site's text remembers what it showed of it.
void ShowComboText(HWND hwnd, QComboBox* c, const QString& text)
{
    // Works as ShowEditText() does: the flag is up while the text is set, and the text read back
    // is what counts as given.
    AnsiText* ansi = AnsiOf(hwnd);
    if (ansi)
        ansi->m_setting = true;
    c->setEditText(text);
    if (ansi)
    {
        ansi->m_setting = false;
        ansi->Given(c->currentText());
    }
}

// Window procedure of "COMBOBOX"; ComboExProc passes on to it what it does not handle itself. The
// Qt widget is null until WM_CREATE has made it, so the list messages test for it and answer
// CB_ERR or 0.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* c = ContentOf<ComboWidget>(hwnd);
    const DWORD style = StyleOf(hwnd);
    switch (msg)
    {
        case WM_CREATE:
        {
            c = new ComboWidget(hwnd);
            // The two lowest style bits are a number for the kind of box, not flags. Only
            // CBS_DROPDOWNLIST has no edit.
            c->setEditable((style & 3) != CBS_DROPDOWNLIST);
            // Qt would otherwise add a typed text to the list when Enter is pressed.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setCurrentIndex(-1);
            // Qt sends activated only when the operator picks an item, so a selection set by the
            // program tells the parent nothing, as with a list box. The edit's textEdited below
            // makes the same distinction for typing.
            QObject::connect(c, QOverload<int>::of(&QComboBox::activated),
                             [hwnd](int)
                             {
                                 NotifyParent(hwnd, CBN_SELCHANGE);
                                 NotifyParent(hwnd, CBN_SELENDOK);
                             });
            if (c->isEditable())
                QObject::connect(c->lineEdit(), &QLineEdit::textEdited,
                                 [hwnd](const QString&) { NotifyParent(hwnd, CBN_EDITCHANGE); });
            Adopt(hwnd, c);
            // The height given at creation is that of the box with its list down. It is kept for
            // CB_GETDROPPEDCONTROLRECT, and the window itself shrinks to the closed box. A simple
            // box has no closed form and keeps its size.
            if (AfxWidget* wd = WidgetOf(hwnd); wd && (style & 3) != CBS_SIMPLE)
            {
                wd->m_closedHeight =
                    std::max(c->sizeHint().height(), 20) + wd->m_edges.top() + wd->m_edges.bottom();
                wd->m_droppedHeight = wd->height();
                wd->resize(wd->width(), wd->m_closedHeight);
            }
            if (OwnerDrawn(style))
            {
                // The owner says how high the field and (fixed) the items are, once, now.
                const int standard = c->fontMetrics().height() + 2;
                c->setItemDelegate(new OwnerItemDelegate(c, c));
                // Follows the setting of the dropped height above, without which FitField() would
                // take the box for one that does not fold and leave it alone. The field and the
                // items are asked for separately, -1 being the field.
                c->m_fieldHeight = AskItemHeight(hwnd, ODT_COMBOBOX, -1, 0, standard);
                c->m_itemHeight = (style & CBS_OWNERDRAWFIXED)
                                      ? AskItemHeight(hwnd, ODT_COMBOBOX, 0, 0, standard)
                                      : standard;
                FitField(hwnd, c);
            }
            return 0;
        }
        case CB_ADDSTRING:
        {
            if (!c)
                return CB_ERR;
            int at = c->count();
            // Items of an owner-drawn box without strings are values, not texts.
            if ((style & CBS_SORT) && (!OwnerDrawn(style) || (style & CBS_HASSTRINGS)))
            {
                const QString s = ToQString(hwnd, l);
                at = 0;
                // The new text goes behind those equal to it, so duplicates keep the order in
                // which they were added: "B" added to "a" and "c" lands at 1. The place is
                // searched from the top each time, which relies on the list being in order
                // already.
                while (at < c->count() && c->itemText(at).compare(s, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            return InsertComboItem(hwnd, c, at, l);
        }
        case CB_INSERTSTRING:
            if (!c)
                return CB_ERR;
            // A position of -1 or past the end appends. CBS_SORT does not count here; the caller's
            // position is kept.
            return InsertComboItem(hwnd, c, int(w) < 0 || int(w) > c->count() ? c->count() : int(w),
                                   l);
        case CB_DELETESTRING:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return CB_ERR;
            {
                QSignalBlocker block(c);
                c->removeItem(int(w));
            }
            // The number of items left, and not the index, is the answer on success.
            return c->count();
        case CB_RESETCONTENT:
            if (c)
            {
                QSignalBlocker block(c);
                c->clear();
                c->setCurrentIndex(-1);
            }
            return 0;
        case CB_GETCOUNT:
            return c ? c->count() : 0;
        case CB_GETCURSEL:
            return c && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
        case CB_SETCURSEL:
        {
            if (!c)
                return CB_ERR;
            QSignalBlocker block(c);
            const int i = int(w);
            // -1 is the usual way to select nothing. It clears the edit too and answers CB_ERR,
            // although the selection was cleared as wanted.
            if (i < 0 || i >= c->count())
            {
                c->setCurrentIndex(-1);
                if (c->isEditable())
                    c->setEditText(QString());
                return CB_ERR;
            }
            c->setCurrentIndex(i);
            return i;
        }
        case CB_GETLBTEXT:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return CB_ERR;
            return CopyOut(hwnd, c->itemText(int(w)), l);
        case CB_GETLBTEXTLEN:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return CB_ERR;
            return LRESULT(ToBytes(hwnd, c->itemText(int(w))).size());
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return c ? FindItem(c, int(w), ToQString(hwnd, l), msg == CB_FINDSTRINGEXACT) : CB_ERR;
        case CB_SELECTSTRING:
        {
            // Takes the first item that begins with the text, searching from behind item w. When
            // none does, the selection stays as it was.
            int i = c ? FindItem(c, int(w), ToQString(hwnd, l), false) : CB_ERR;
            if (i != CB_ERR)
            {
                QSignalBlocker block(c);
                c->setCurrentIndex(i);
            }
            return i;
        }
        case CB_GETITEMDATA:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return CB_ERR;
            // An item for which no value was set gives 0.
            return LRESULT(c->itemData(int(w)).toLongLong());
        case CB_SETITEMDATA:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return CB_ERR;
            c->setItemData(int(w), QVariant::fromValue(qlonglong(l)));
            // The owner may draw the field from the value, so it is painted anew. Other boxes do
            // not show it.
            if (OwnerDrawn(style))
                c->update();
            return 0;
        case CB_GETDROPPEDCONTROLRECT:
        {
            RECT rc;
            ::GetWindowRect(hwnd, &rc);
            AfxWidget* wd = WidgetOf(hwnd);
            // The list drops to the height the box was given, less its 3-pixel frame.
            if (wd && wd->m_droppedHeight >= 0)
                rc.bottom = rc.top + std::max(wd->m_droppedHeight - 3, wd->m_closedHeight);
            if (l)
                *reinterpret_cast<LPRECT>(l) = rc;
            return TRUE;
        }
        case CB_SHOWDROPDOWN:
            if (c)
            {
                if (w)
                {
                    // Sent before the list opens, so that the parent can still fill it in its
                    // handler. CBN_CLOSEUP comes after the list is gone.
                    NotifyParent(hwnd, CBN_DROPDOWN);
                    c->showPopup();
                }
                else
                {
                    c->hidePopup();
                    NotifyParent(hwnd, CBN_CLOSEUP);
                }
            }
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return c && c->view() && c->view()->isVisible();
        case CB_LIMITTEXT:
            // As with EM_LIMITTEXT: bytes for ANSI text, Qt's characters otherwise, and 0 for no
            // limit. A drop-down list has no edit and nothing to limit.
            if (AnsiText* ansi = AnsiOf(hwnd))
                ansi->m_limit = int(std::min<WPARAM>(w, kNoLimit));
            else if (c && c->lineEdit())
                c->lineEdit()->setMaxLength(w ? int(w) : kNoLimit);
            return TRUE;
        case CB_SETITEMHEIGHT:
        {
            // A box that is not owner-drawn takes its heights from Qt, so the request is answered
            // without effect.
            if (!c || !OwnerDrawn(style))
                return c ? 0 : CB_ERR;
            const int i = int(w);
            // Heights run from 1 to 255. The index must name an item only when each has its own
            // height; with fixed heights any index from 0 up sets the common one, and -1 always
            // means the selection field.
            if (int(l) <= 0 || int(l) > 255 || i < -1 ||
                ((style & CBS_OWNERDRAWVARIABLE) && i >= c->count()))
                return CB_ERR;
            if (i == -1)
            {
                c->m_fieldHeight = int(l);
                FitField(hwnd, c);
                return 0;
            }
            if (style & CBS_OWNERDRAWVARIABLE)
                c->setItemData(i, int(l), kItemHeightRole);
            else if (style & CBS_OWNERDRAWFIXED)
                c->m_itemHeight = int(l);
            RelayoutItems(c->view());
            return 0;
        }
        case CB_GETITEMHEIGHT:
        {
            if (!c)
                return CB_ERR;
            if (!OwnerDrawn(style))
                return c->fontMetrics().height() + 2;
            // The counterpart of CB_SETITEMHEIGHT: -1 asks for the field, and with fixed heights
            // the index is not looked at.
            const int i = int(w);
            if (i == -1)
                return c->m_fieldHeight;
            if ((style & CBS_OWNERDRAWVARIABLE) && (i < 0 || i >= c->count()))
                return CB_ERR;
            return c->itemHeight(i);
        }
        case WM_SETTEXT:
            BaseProc(hwnd, msg, w, l);
            if (c && c->isEditable())
            {
                ShowComboText(hwnd, c, ToQString(hwnd, l));
                return TRUE;
            }
            if (c)
            {
                // A drop-down list has no edit, so its text can only be one of its items. An exact
                // match from the top is selected; without one the selection stays and the caller
                // gets CB_ERR.
                int i = FindItem(c, -1, ToQString(hwnd, l), true);
                if (i == CB_ERR)
                    return CB_ERR;
                QSignalBlocker block(c);
                c->setCurrentIndex(i);
            }
            return TRUE;
        case WM_GETTEXT:
            // A drop-down list has no AnsiText object, so its item text is simply converted; an
            // edit gives its original bytes back while unchanged.
            return CopyOutBounded(hwnd, TextBytes(hwnd, c ? c->currentText() : QString()), w, l);
        case WM_GETTEXTLENGTH:
            return c ? LRESULT(TextBytes(hwnd, c->currentText()).size()) : 0;
        case WM_SETFOCUS:
            NotifyParent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

// ---- list boxes ----

bool OwnerDrawnList(DWORD style)
{
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

class ListWidget : public QListWidget, public OwnerItems
{
public:
    explicit ListWidget(HWND hwnd) : m_hwnd(hwnd) {}

    HWND m_hwnd;
    // Raised by quiet() in ListProc while the program itself changes the list. Qt's signals still
    // run, but the handlers connected to them then tell the parent nothing.
    bool m_programmatic = false;
    int m_itemHeight = 0;  // owner-drawn: every item (fixed) or the one a new item starts with
    UINT m_checkStyle = 0; // items carry check boxes of this style (0: none)

    void makeCheckable(QListWidgetItem* item) const
    {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only BS_AUTO3STATE lets the operator reach the third state. The flag is also taken away
        // again, because the style may change while the item stays.
        item->setFlags(m_checkStyle == BS_AUTO3STATE ? item->flags() | Qt::ItemIsUserTristate
                                                     : item->flags() & ~Qt::ItemIsUserTristate);
        // Qt shows a box only for an item that has a check state, so a new item gets one. An item
        // that already has one keeps it when the style changes.
        if (!item->data(Qt::CheckStateRole).isValid())
            item->setCheckState(Qt::Unchecked);
    }

    HWND window() const override { return m_hwnd; }
    UINT ownerType() const override { return ODT_LISTBOX; }
    int itemHeight(int row) const override
    {
        if ((StyleOf(m_hwnd) & LBS_OWNERDRAWVARIABLE) && row >= 0 && row < count())
        {
            // As in a combo box: its own height if one is stored, the common one otherwise.
            const QVariant v = item(row)->data(kItemHeightRole);
            return v.isValid() ? v.toInt() : m_itemHeight;
        }
        return m_itemHeight;
    }
    ULONG_PTR data(int row) const override
    {
        return row >= 0 && row < count() ? ULONG_PTR(item(row)->data(Qt::UserRole).toLongLong())
                                         : 0;
    }
};

// Searches in the same circular order as FindItem(): from behind `after`, round to that item last,
// or from the top when `after` is outside the list.
int FindListItem(QListWidget* c, int after, const QString& s, bool exact)
{
    const int n = c->count();
    for (int k = 1; k <= n; ++k)
    {
        int i = (after < 0 || after >= n) ? k - 1 : (after + k) % n;
        const QString item = c->item(i)->text();
        if (exact ? item.compare(s, Qt::CaseInsensitive) == 0
                  : item.startsWith(s, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

// The combo box with images ("ComboBoxEx32"): a combo box whose items also carry a picture
// of the caller's image list (kept by handle, not owned).
constexpr const char* kImageListProperty = "afxImageList";

// Window procedure of "ComboBoxEx32". It knows the image messages and leaves the rest to
// ComboProc, creation included, so the widget inside is an ordinary ComboWidget.
LRESULT CALLBACK ComboExProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* c = ContentOf<ComboWidget>(hwnd);
    // The handle is kept as a number in a property of the widget; one that was never set reads as
    // 0, which is null.
    auto images = [c]
    {
        return c ? reinterpret_cast<HIMAGELIST>(
                       quintptr(c->property(kImageListProperty).toULongLong()))
                 : nullptr;
    };
    switch (msg)
    {
        case CBEM_SETIMAGELIST:
        {
            if (!c)
                return 0;
            // The old list goes back to the caller, who still owns it. Items already in the box
            // keep their pictures, since each got its own icon when it was inserted.
            HIMAGELIST old = images();
            c->setProperty(kImageListProperty, QVariant::fromValue(qulonglong(quintptr(l))));
            int cx = 0, cy = 0;
            if (ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(l), &cx, &cy))
                c->setIconSize(QSize(cx, cy));
            return reinterpret_cast<LRESULT>(old);
        }
        case CBEM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(images());
        case CBEM_INSERTITEM:
        {
            const auto* item = reinterpret_cast<const COMBOBOXEXITEM*>(l);
            if (!c || !item)
                return -1;
            // The mask says which members the caller filled in, so a text pointer without
            // CBEIF_TEXT must not be read.
            const char* text = (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "";
            // Calls ComboProc directly, so the item takes the usual way in. The index that comes
            // back is the real one: iItem = -1 appends, and the data and the picture below have to
            // go to the place where the item landed.
            const LRESULT at = ComboProc(hwnd, CB_INSERTSTRING, WPARAM(item->iItem),
                                         reinterpret_cast<LPARAM>(text));
            if (at < 0)
                return -1;
            if (item->mask & CBEIF_LPARAM)
                ComboProc(hwnd, CB_SETITEMDATA, WPARAM(at), item->lParam);
            if ((item->mask & CBEIF_IMAGE) && images())
                if (HICON icon = ImageList_GetIcon(images(), item->iImage, ILD_NORMAL))
                {
                    // The picture is copied into Qt's icon, so the icon made from the image list
                    // can be destroyed straight away.
                    c->setItemIcon(int(at), QIcon(QPixmap::fromImage(AfxIconImage(icon))));
                    ::DestroyIcon(icon);
                }
            return at;
        }
        default:
            return ComboProc(hwnd, msg, w, l);
    }
}

// Window procedure of "LISTBOX". The list messages work on the Qt list by row number, with the
// item's value in Qt::UserRole, its own height in kItemHeightRole and its check box in Qt's check
// state. Changes made by the program run inside quiet(), so the parent hears only of the
// operator's.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    auto* c = ContentOf<ListWidget>(hwnd);
    const DWORD style = StyleOf(hwnd);
    // Uses the widget without a test, so callers check for null first. It must not be nested: the
    // inner call would lower the flag while the outer change is still going on.
    auto quiet = [c](auto&& fn)
    {
        c->m_programmatic = true;
        fn();
        c->m_programmatic = false;
    };
    switch (msg)
    {
        case WM_CREATE:
        {
            c = new ListWidget(hwnd);
            c->setFrameShape(QFrame::NoFrame);
            // LBS_EXTENDEDSEL wins when both selection styles are given.
            c->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                                : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                            : QAbstractItemView::SingleSelection);
            QObject::connect(c, &QListWidget::itemSelectionChanged,
                             [hwnd, c]
                             {
                                 // The style is read when the selection changes, so adding or
                                 // removing LBS_NOTIFY later takes effect.
                                 if (!c->m_programmatic && (StyleOf(hwnd) & LBS_NOTIFY))
                                     NotifyParent(hwnd, LBN_SELCHANGE);
                             });
            QObject::connect(c, &QListWidget::itemDoubleClicked,
                             [hwnd](QListWidgetItem*)
                             {
                                 if (StyleOf(hwnd) & LBS_NOTIFY)
                                     NotifyParent(hwnd, LBN_DBLCLK);
                             });
            // Only the operator's changes of a check box are told; item texts change no state.
            QObject::connect(c, &QListWidget::itemChanged,
                             [hwnd, c](QListWidgetItem*)
                             {
                                 // Qt sends itemChanged for any change of an item's data, so both
                                 // tests are needed: the program's own changes are kept quiet, and
                                 // a list without check boxes has no such news.
                                 if (!c->m_programmatic && c->m_checkStyle)
                                     NotifyParent(hwnd, CLBN_CHKCHANGE);
                             });
            Adopt(hwnd, c);
            if (OwnerDrawnList(style))
            {
                // Fixed items are measured once, now; variable ones as they come.
                const int standard = c->fontMetrics().height() + 2;
                c->setItemDelegate(new OwnerItemDelegate(c, c));
                c->m_itemHeight = (style & LBS_OWNERDRAWFIXED)
                                      ? AskItemHeight(hwnd, ODT_LISTBOX, 0, 0, standard)
                                      : standard;
            }
            return 0;
        }
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        {
            if (!c)
                return LB_ERR;
            // Items of an owner-drawn list without strings are values, not texts.
            const bool strings = !OwnerDrawnList(style) || (style & LBS_HASSTRINGS);
            const QString s = strings ? ToQString(hwnd, l) : QString();
            int at = c->count();
            // LB_INSERTSTRING keeps the caller's position even in a sorted list, and appends for
            // -1 or a position past the end. LB_ADDSTRING sorts only texts, placing equal ones
            // behind each other, since values have no order here.
            if (msg == LB_INSERTSTRING)
                at = int(w) < 0 || int(w) > c->count() ? c->count() : int(w);
            else if ((style & LBS_SORT) && strings)
            {
                at = 0;
                while (at < c->count() && c->item(at)->text().compare(s, Qt::CaseInsensitive) <= 0)
                    ++at;
            }
            // Inserting, storing the value and giving the item its check box each raise Qt
            // signals; inside quiet() none of them reaches the parent as a click on a check box.
            quiet(
                [&]
                {
                    c->insertItem(at, s);
                    if (!strings)
                        c->item(at)->setData(Qt::UserRole, QVariant::fromValue(qlonglong(l)));
                    if (c->m_checkStyle)
                        c->makeCheckable(c->item(at));
                });
            // Measured once the value is in place, because the owner gets it with the question.
            if (style & LBS_OWNERDRAWVARIABLE)
            {
                c->item(at)->setData(kItemHeightRole, AskItemHeight(hwnd, ODT_LISTBOX, at,
                                                                    c->data(at), c->m_itemHeight));
                RelayoutItems(c);
            }
            return at;
        }
        case LB_SETITEMHEIGHT:
        {
            if (!c || !OwnerDrawnList(style))
                return c ? 0 : LB_ERR;
            const int i = int(w);
            // With fixed heights the index is not looked at and the height goes to every item;
            // with variable ones it must name an item.
            if (int(l) <= 0 || int(l) > 255 ||
                ((style & LBS_OWNERDRAWVARIABLE) && (i < 0 || i >= c->count())))
                return LB_ERR;
            if (style & LBS_OWNERDRAWVARIABLE)
                c->item(i)->setData(kItemHeightRole, int(l));
            else
                c->m_itemHeight = int(l);
            RelayoutItems(c);
            return 0;
        }
        case LB_GETITEMHEIGHT:
            if (!c)
                return LB_ERR;
            if (!OwnerDrawnList(style))
                return c->fontMetrics().height() + 2;
            if ((style & LBS_OWNERDRAWVARIABLE) && (int(w) < 0 || int(w) >= c->count()))
                return LB_ERR;
            return c->itemHeight(int(w));
        case LB_DELETESTRING:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            // takeItem() hands the item over to the caller, so it has to be deleted here.
            quiet([&] { delete c->takeItem(int(w)); });
            return c->count();
        case LB_RESETCONTENT:
            if (c)
                quiet([&] { c->clear(); });
            return 0;
        case LB_GETCOUNT:
            return c ? c->count() : 0;
        case LB_GETCURSEL:
            // In a list with single selection the current row is not enough: LB_SETCURSEL with -1
            // clears the selection but leaves Qt's current row where it was. There the selected
            // item itself is asked for, and LB_ERR means none.
            if (!c || (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
                return c ? c->currentRow() : LB_ERR;
            return c->selectedItems().isEmpty() ? LB_ERR : c->row(c->selectedItems().front());
        case LB_SETCURSEL:
            if (!c)
                return LB_ERR;
            // The old selection is cleared first, so an index outside the list, -1 above all,
            // leaves nothing selected; the answer is then LB_ERR.
            quiet(
                [&]
                {
                    c->clearSelection();
                    if (int(w) >= 0 && int(w) < c->count())
                        c->setCurrentRow(int(w));
                });
            return int(w) >= 0 && int(w) < c->count() ? LRESULT(w) : LB_ERR;
        case LB_SETSEL:
            if (!c)
                return LB_ERR;
            quiet(
                [&]
                {
                    // An index of -1 in lParam means all items; w says whether to select or to
                    // clear. Other indexes outside the list change nothing.
                    if (int(l) == -1)
                        for (int i = 0; i < c->count(); ++i)
                            c->item(i)->setSelected(w != 0);
                    else if (int(l) >= 0 && int(l) < c->count())
                        c->item(int(l))->setSelected(w != 0);
                });
            return 0;
        case LB_GETSEL:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            return c->item(int(w))->isSelected() ? 1 : 0;
        case LB_GETSELCOUNT:
            return c ? c->selectedItems().size() : LB_ERR;
        case LB_GETSELITEMS:
        {
            if (!c)
                return LB_ERR;
            int n = 0;
            // w is the number of places in the caller's array, and no more are written. The
            // indexes come in ascending order; the return value is how many were stored.
            for (int i = 0; i < c->count() && n < int(w); ++i)
                if (c->item(i)->isSelected())
                    reinterpret_cast<int*>(l)[n++] = i;
            return n;
        }
        case LB_GETTEXT:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            // The caller's buffer needs LB_GETTEXTLEN + 1 bytes.
            return CopyOut(hwnd, c->item(int(w))->text(), l);
        case LB_GETTEXTLEN:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            return LRESULT(ToBytes(hwnd, c->item(int(w))->text()).size());
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return c ? FindListItem(c, int(w), ToQString(hwnd, l), msg == LB_FINDSTRINGEXACT)
                     : LB_ERR;
        case LB_SELECTSTRING:
        {
            int i = c ? FindListItem(c, int(w), ToQString(hwnd, l), false) : LB_ERR;
            if (i != LB_ERR)
                ::SendMessage(hwnd, LB_SETCURSEL, WPARAM(i), 0);
            return i;
        }
        case LB_GETITEMDATA:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            return LRESULT(c->item(int(w))->data(Qt::UserRole).toLongLong());
        case LB_SETITEMDATA:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            c->item(int(w))->setData(Qt::UserRole, QVariant::fromValue(qlonglong(l)));
            return 0;
        case LBX_SETCHECKSTYLE:
            if (!c || (w != 0 && w != BS_CHECKBOX && w != BS_AUTOCHECKBOX && w != BS_3STATE &&
                       w != BS_AUTO3STATE))
                return LB_ERR;
            // Stored before the loop, because makeCheckable() reads it; items added later look at
            // it too. Style 0 takes the check state away from each item, and the box disappears
            // with it. Changing from one style to another keeps the states.
            c->m_checkStyle = UINT(w);
            quiet(
                [&]
                {
                    for (int i = 0; i < c->count(); ++i)
                        if (w)
                            c->makeCheckable(c->item(i));
                        else
                            c->item(i)->setData(Qt::CheckStateRole, QVariant());
                });
            return 0;
        case LBX_GETCHECKSTYLE:
            return c ? c->m_checkStyle : 0;
        case LBX_SETCHECK:
            // Without a check style the call is refused: setting a state would make Qt show a box
            // on that one item.
            if (!c || !c->m_checkStyle || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            quiet(
                [&]
                {
                    c->item(int(w))->setCheckState(int(l) == BST_CHECKED ? Qt::Checked
                                                   : int(l) == BST_INDETERMINATE
                                                       ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
                });
            return 0;
        case LBX_GETCHECK:
        {
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            // An item without a check box reads as unchecked.
            const Qt::CheckState state = c->item(int(w))->checkState();
            return state == Qt::Checked            ? BST_CHECKED
                   : state == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                   : BST_UNCHECKED;
        }
        case LB_GETTOPINDEX:
            // The top item is the one under a point just inside the upper left corner of the list.
            return c && c->count() ? c->row(c->itemAt(1, 1)) : 0;
        case LB_SETTOPINDEX:
            if (!c || int(w) < 0 || int(w) >= c->count())
                return LB_ERR;
            c->scrollToItem(c->item(int(w)), QAbstractItemView::PositionAtTop);
            return 0;
        default:
            return BaseProc(hwnd, msg, w, l);
    }
}

} // namespace

// Switches a control between UTF-8 and code page text. An editable one gains an AnsiText beside
// its Qt widget, or loses it, and the length limit moves between the two. What the operator has
// typed stays; a text still as the program gave it is read anew from its bytes.
BOOL AfxSetAnsiText(HWND hWnd, BOOL bAnsi)
{
    AfxWidget* wd = WidgetOf(hWnd);
    if (!wd)
        return FALSE;
    // Already in the wanted mode: going on would put a second AnsiText beside the first.
    if (wd->m_ansi == bool(bAnsi))
        return TRUE;
    auto* line = ContentOf<QLineEdit>(hWnd);
    auto* multi = ContentOf<QPlainTextEdit>(hWnd);
    auto* combo = ContentOf<QComboBox>(hWnd);
    QLineEdit* edit = line ? line : combo ? combo->lineEdit() : nullptr;
    const bool editable = line || multi || edit;
    const auto shown = [&] { return combo ? combo->currentText() : EditText(line, multi); };
    // A control still showing its window text shows it again as the other code page reads it.
    const bool showsGiven = editable && shown() == ToQString(hWnd, wd->m_text.c_str());
    wd->m_ansi = bAnsi;
    if (bAnsi && editable)
    {
        auto* ansi = new AnsiText(hWnd, wd->m_content);
        // Noted in the new reading, since the flag is already set. It comes before the validator
        // is installed, so the given text is accepted from the start.
        ansi->Given(ToQString(hWnd, wd->m_text.c_str()));
        if (edit)
        {
            // The limit now counts the code page's bytes, as the operator types.
            ansi->m_limit = edit->maxLength() < kNoLimit ? edit->maxLength() : 0;
            edit->setMaxLength(kNoLimit);
            edit->setValidator(ansi);
        }
    }
    else if (!bAnsi && wd->m_content)
    {
        // AnsiOf() cannot be used here: the flag is already off, and it would answer null.
        if (AnsiText* ansi =
                wd->m_content->findChild<AnsiText*>(QString(), Qt::FindDirectChildrenOnly))
        {
            if (edit)
            {
                // The edit lets go of the validator before that is deleted, and Qt gets its limit
                // back from it while it still exists.
                edit->setValidator(nullptr);
                edit->setMaxLength(ansi->m_limit ? ansi->m_limit : kNoLimit);
            }
            delete ansi;
        }
    }
    // Done last, when the flag and the AnsiText object are in their new state, as the show
    // functions use both.
    if (showsGiven && combo)
        ShowComboText(hWnd, combo, ToQString(hWnd, wd->m_text.c_str()));
    else if (showsGiven)
        ShowEditText(hWnd, line, multi, ToQString(hWnd, wd->m_text.c_str()));
    ::InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL AfxIsAnsiText(HWND hWnd)
{
    return IsAnsi(hWnd);
}

// Asks the parent to draw an item into the image by WM_DRAWITEM. `item` is the item's place in the
// control and `origin` the place of the image's corner there, so the owner works with the
// control's coordinates although the image holds only the item. Without a parent the image keeps
// the fill its caller gave it.
void afxwin::OwnerDrawItem(HWND hwnd, UINT type, int itemID, UINT action, UINT state,
                           const QRect& item, QImage& image, QPoint origin, ULONG_PTR data)
{
    HWND parent = ::GetParent(hwnd);
    // Paints straight into the caller's image, so it must be deleted before the caller copies the
    // image to the screen; the origin is shifted so that an item at (3, 3) with origin (3, 3)
    // starts at the image's first pixel.
    HDC dc = parent ? AfxCreateDeviceDC(&image) : nullptr;
    if (!dc)
        return;
    ::SetViewportOrgEx(dc, -origin.x(), -origin.y(), nullptr);
    ::IntersectClipRect(dc, item.left(), item.top(), item.right() + 1, item.bottom() + 1);
    // The control's font and the usual colours are set beforehand, so an owner that merely draws
    // text gets the look of a standard control.
    if (HFONT font = reinterpret_cast<HFONT>(::SendMessage(hwnd, WM_GETFONT, 0, 0)))
        ::SelectObject(dc, font);
    const bool disabled = state & ODS_DISABLED;
    ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ::GetSysColor(disabled ? COLOR_3DFACE : COLOR_WINDOW));
    DRAWITEMSTRUCT ds{};
    ds.CtlType = type;
    ds.CtlID = UINT(::GetDlgCtrlID(hwnd));
    ds.itemID = UINT(itemID);
    ds.itemAction = action;
    ds.itemState = state;
    ds.hwndItem = hwnd;
    ds.hDC = dc;
    // QRect's right and bottom are the last pixels inside, while a RECT ends one past them: a
    // field with left 3 and width 77 has right() = 79 and becomes right = 80.
    ds.rcItem = RECT{item.left(), item.top(), item.right() + 1, item.bottom() + 1};
    ds.itemData = data;
    // The focus is drawn on its own, as the system does: the item first without it.
    const bool focus = action == ODA_DRAWENTIRE && (state & ODS_FOCUS);
    // An owner that draws a focus rectangle by XOR would wipe it out if the flag came with both
    // messages for one painting.
    if (focus)
        ds.itemState &= ~UINT(ODS_FOCUS);
    ::SendMessage(parent, WM_DRAWITEM, ds.CtlID, reinterpret_cast<LPARAM>(&ds));
    if (focus)
    {
        // The second message carries the full state and ODA_FOCUS, for the owner to add its focus
        // mark over the item just drawn.
        ds.itemAction = ODA_FOCUS;
        ds.itemState = state;
        ::SendMessage(parent, WM_DRAWITEM, ds.CtlID, reinterpret_cast<LPARAM>(&ds));
    }
    ::DeleteDC(dc);
}

void afxwin::RegisterStandardClasses()
{
    // Further calls do nothing, and a call from another thread waits until the first one has
    // finished registering.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct
                       {
                           const char* name;
                           WNDPROC proc;
                           UINT style;
                       } classes[] = {{"BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC},
                                      {"EDIT", EditProc, CS_DBLCLKS | CS_PARENTDC},
                                      {"STATIC", StaticProc, CS_DBLCLKS | CS_PARENTDC},
                                      {"COMBOBOX", ComboProc, CS_DBLCLKS | CS_PARENTDC},
                                      {WC_COMBOBOXEX, ComboExProc, CS_DBLCLKS | CS_PARENTDC},
                                      {"LISTBOX", ListProc, CS_DBLCLKS | CS_PARENTDC}};
                       // Each class is registered with CWnd's common window procedure, while
                       // SetBuiltin() records the control's own one under the class name. A new
                       // control in this file needs both, so it goes into the table above.
                       for (auto& k : classes)
                       {
                           WNDCLASSEX wc{};
                           wc.cbSize = sizeof wc;
                           wc.style = k.style;
                           wc.lpfnWndProc = &CWnd::AfxWndProc;
                           wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
                           wc.lpszClassName = k.name;
                           RegisterClassEx(&wc);
                           SetBuiltin(k.name, k.proc);
                       }
                       RegisterCommonControlClasses();
                   });
}

// ======================= classes =======================

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID)
{
    // WS_CHILD is added whatever the caller gives, here and in the other Create methods below, as
    // these controls live inside a parent.
    return CWnd::CreateEx(0, "BUTTON", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "EDIT", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // Fetched through pointers, because the message's return value has only 16 bits for each
    // position.
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = int(a);
    nEndChar = int(b);
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "STATIC", lpszText, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "COMBOBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// Does nothing unless a derived class overrides it. OnChildNotify() still counts WM_DRAWITEM as
// handled, so such a button shows just its background fill.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

namespace
{
// Owner-drawn lists (combo and list boxes) draw and measure their items in their own object.
template <class T>
BOOL ReflectItemDrawing(T& control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Draws or measures in the control's own object and reports the message as handled. Other
    // messages go to CWnd's version by its full name: the control's own OnChildNotify() is what
    // calls this function, and calling that one here would never end.
    if (message == WM_DRAWITEM && lParam)
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM && lParam)
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else
        return control.CWnd::OnChildNotify(message, wParam, lParam, pResult);
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}
} // namespace

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Buttons are never measured, so only WM_DRAWITEM is taken here, and one without its structure
    // goes on to CWnd.
    if (message != WM_DRAWITEM || !lParam)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

// Left as it is, the height stays the standard one that AskItemHeight() filled in before asking.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectItemDrawing(*this, message, wParam, lParam, pResult);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    // Negative (CB_ERR) for an index outside the list; the string is then emptied. Otherwise the
    // buffer gets one byte more than the length, for the zero that the copy writes behind the
    // text.
    int n = GetLBTextLen(nIndex);
    if (n < 0)
    {
        rString = "";
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetLBText(nIndex, buf.data());
    rString = buf.c_str();
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, "LISTBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectItemDrawing(*this, message, wParam, lParam, pResult);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    // As in CComboBox::GetLBText(): a bad index empties the string, and the buffer has room for
    // the closing zero.
    int n = GetTextLen(nIndex);
    if (n < 0)
    {
        rString = "";
        return;
    }
    std::string buf(size_t(n) + 1, '\0');
    GetText(nIndex, buf.data());
    rString = buf.c_str();
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    // FALSE when the dialog has no such control. Checking a radio button this way leaves the
    // others of its group as they are.
    HWND h = ::GetDlgItem(dialog, id);
    if (!h)
        return FALSE;
    ::SendMessage(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND h = ::GetDlgItem(dialog, id);
    // A missing control reads as unchecked, so the caller cannot tell the two apart.
    return h ? UINT(::SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}
