// Message maps: each class lists the messages, commands and notifications it handles; a map
// chains to its base class's map. Entries are small functions that unpack the parameters and
// call the class's handler, so a handler's signature is checked by the compiler.
#pragma once

#include "afx/Object.h"
#include "afx/WinUser.h"

// Connects message numbers, command ids and notification codes to member functions through static
// tables, one per class. The BEGIN and END macros write a class's table, and the ON_ macros
// between them each add one entry holding the match values and a captureless lambda. Dispatch
// starts from the map that the virtual GetMessageMap returns, compares the entries in order, and
// moves to the base class's map when nothing matches. The lambda casts the target back to the
// class that owns the table, unpacks the parameters, calls the handler and reports the message as
// taken.
class CCmdTarget;

// Reflected messages come back to the child that sent them, at this offset.
#define WM_REFLECT_BASE 0xBC00
// The WM_CTLCOLORxxx family in one entry (the kind travels as nCtlColor).
#define WM_CTLCOLOR 0x0019

// True when the entry handled the message; *result is then the answer.
typedef bool (*AFX_PMSG)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* result);

// A row is matched on its first four fields, and pfn then does the work. A single id is stored as
// a range with nID equal to nLastID, so single and range entries can share one comparison. Plain
// messages leave code and ids at zero.
struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // 0 ends the map
    UINT nCode;    // notification code (WM_COMMAND, WM_NOTIFY)
    UINT nID;      // first control id
    UINT nLastID;  // last control id of a range
    AFX_PMSG pfn;
};

// Holds functions instead of pointers to the data. Their addresses are constants, so a map is
// ready before any dynamic initialisation runs, whichever source file its base class's map lives
// in.
struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* (*pfnGetEntries)();
};

// Leaves the access level at public, so members declared after the macro need their own access
// specifier. The override makes the compiler reject a class that does not derive from CCmdTarget.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP_ENTRY* GetMessageEntries();                                            \
                                                                                                   \
public:                                                                                            \
    static const AFX_MSGMAP messageMap;                                                            \
    [[maybe_unused]] static const AFX_MSGMAP* GetThisMessageMap();                                 \
    const AFX_MSGMAP* GetMessageMap() const override;

// Defines the map and its accessors, then leaves GetMessageEntries open in the middle of its
// array; only entry macros may follow until END_MESSAGE_MAP closes both. ThisClass gives the entry
// lambdas their cast target, so theClass must be the class that declared the map. A wrong
// baseClass still compiles if it has a map, but then the handlers of the classes skipped over are
// not reached.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP theClass::messageMap = {&baseClass::GetThisMessageMap,                        \
                                             &theClass::GetMessageEntries};                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        return &theClass::messageMap;                                                              \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return &theClass::messageMap;                                                              \
    }                                                                                              \
    const AFX_MSGMAP_ENTRY* theClass::GetMessageEntries()                                          \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        static const AFX_MSGMAP_ENTRY entries[] = {

// Adds the all-zero row that stops the search, then closes the array and the function. Message
// number 0 therefore cannot have an entry of its own. Without this row a search would run past the
// array.
#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    return entries;                                                                                \
    }

// The handler of an entry: `self` is the object, `w`, `l` the parameters, `r` the result.
#define AFX_MSG_HANDLER(body)                                                                      \
    [](CCmdTarget* target, UINT msg, WPARAM w, LPARAM l, LRESULT* r) -> bool                       \
    {                                                                                              \
        auto* self = static_cast<ThisClass*>(target);                                              \
        (void)self;                                                                                \
        (void)msg;                                                                                 \
        (void)w;                                                                                   \
        (void)l;                                                                                   \
        (void)r;                                                                                   \
        body;                                                                                      \
        return true;                                                                               \
    }

// ---- messages ----
#define ON_MESSAGE(message, memberFxn)                                                             \
    {message, 0, 0, 0, AFX_MSG_HANDLER(*r = self->memberFxn(w, l))},
// The number comes from a variable, which works because the entries array is a function-local
// static filled on the first call of GetMessageEntries. The variable must have its final value by
// then; a later change does not reach the table.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
    {nMessageVariable, 0, 0, 0, AFX_MSG_HANDLER(*r = self->memberFxn(w, l))},

// ---- commands and notifications ----
#define ON_COMMAND(id, memberFxn)                                                                  \
    {                                                                                              \
        WM_COMMAND, 0, UINT(id), UINT(id), AFX_MSG_HANDLER(self->memberFxn(); *r = 0)              \
    }                                                                                              \
    ,
// The handler receives the id that was chosen: with a range of 100 to 109, command 104 calls
// memberFxn(104). Both ends belong to the range.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {                                                                                              \
        WM_COMMAND, 0, UINT(id), UINT(idLast),                                                     \
            AFX_MSG_HANDLER(self->memberFxn(UINT(LOWORD(w))); *r = 0)                              \
    }                                                                                              \
    ,
// Differs from ON_COMMAND only in the code it asks for. ON_COMMAND stores code 0, which is also
// BN_CLICKED, so a button click can be handled by either form.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {                                                                                              \
        WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(id),                                         \
            AFX_MSG_HANDLER(self->memberFxn(); *r = 0)                                             \
    }                                                                                              \
    ,
// The handler is told which control sent the notification but not the code, which the entry has
// already fixed.
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                       \
    {                                                                                              \
        WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(idLast),                                     \
            AFX_MSG_HANDLER(self->memberFxn(UINT(LOWORD(w))); *r = 0)                              \
    }                                                                                              \
    ,
// The macro does not write *r; the handler gets the pointer and must set the answer itself. That
// matters for notifications whose nonzero answer refuses an action.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY, UINT(wNotifyCode), UINT(id), UINT(id),                                             \
     AFX_MSG_HANDLER(self->memberFxn(reinterpret_cast<NMHDR*>(l), r))},
// The id is taken from the NMHDR's idFrom, not from wParam, and the handler also gets the header
// and the result pointer.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                        \
    {WM_NOTIFY, UINT(wNotifyCode), UINT(id), UINT(idLast),                                         \
     AFX_MSG_HANDLER(self->memberFxn(UINT(reinterpret_cast<NMHDR*>(l)->idFrom),                    \
                                     reinterpret_cast<NMHDR*>(l), r))},
// Put in the child control's own map. The offset makes WM_COMMAND (0x0111) into 0xBD11, so a
// reflected notification cannot be mistaken for one sent by the control's own children. The ids
// are 0 because the control is handling its own notification.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                 \
    {                                                                                              \
        WM_REFLECT_BASE + WM_COMMAND, UINT(wNotifyCode), 0, 0,                                     \
            AFX_MSG_HANDLER(self->memberFxn(); *r = 0)                                             \
    }                                                                                              \
    ,
// As with ON_NOTIFY, setting the result is left to the handler.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_REFLECT_BASE + WM_NOTIFY, UINT(wNotifyCode), 0, 0,                                         \
     AFX_MSG_HANDLER(self->memberFxn(reinterpret_cast<NMHDR*>(l), r))},

// The root of every map chain, and the type through which entries receive their target. The
// lambdas use static_cast, so a map may only be run on an object of the class that owns it or of a
// class derived from it.
class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Routes a command or a control notification (nCode) to this object's map: TRUE if handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // These members are written out because DECLARE_MESSAGE_MAP marks GetMessageMap as override,
    // and here there is no base version to override.
    static const AFX_MSGMAP messageMap;
    static const AFX_MSGMAP* GetThisMessageMap();
    // Being virtual, it gives the map of the object's real class even when called through a base
    // pointer, so a derived class's entries are tried before those it inherits.
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    static const AFX_MSGMAP_ENTRY* GetMessageEntries();
    // Calls the first entry of the map chain that takes the message (and for WM_COMMAND and
    // WM_NOTIFY the code and the id); false when none does.
    bool DispatchMapped(UINT message, UINT code, UINT id, WPARAM w, LPARAM l, LRESULT* result);
};
