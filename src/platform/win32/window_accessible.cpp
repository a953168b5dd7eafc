// The MSAA object of the main window's drawn elements.
#include "platform/win32/window_accessible.h"

#include "platform/win32/field_text.h"

namespace lumafort {

namespace {

// Child ids run from 1 over the tab stops in kTabOrder, then over the labels: with 5 tab stops and
// 3 labels the ids are 1 to 8, and this is 8.
constexpr int kElementCount = static_cast<int>(kTabOrder.size() + kLabelElements.size());

// Empty text gives S_FALSE and a null string, so a client sees no name rather than an empty one.
// Otherwise the caller owns the allocated BSTR, and a failed allocation gives E_OUTOFMEMORY.
HRESULT Text(const std::string& text, BSTR* out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (text.empty()) {
        return S_FALSE;
    }
    const std::wstring wide = WideText(text);
    *out = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Edit and StatusBox both report as text; a value outside the cases falls back to the client role.
LONG RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Edit:
            return ROLE_SYSTEM_TEXT;
        case AccessibleRole::PushButton:
            return ROLE_SYSTEM_PUSHBUTTON;
        case AccessibleRole::CheckBox:
            return ROLE_SYSTEM_CHECKBUTTON;
        case AccessibleRole::StatusBox:
            return ROLE_SYSTEM_TEXT;
        case AccessibleRole::Link:
            return ROLE_SYSTEM_LINK;
        case AccessibleRole::Label:
            return ROLE_SYSTEM_STATICTEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Each flag is set on its own. A link is always marked linked, and every element of a hidden
// window reports invisible whatever its other flags.
LONG StateOf(const AccessibleElement& element, bool focused, bool windowShown) {
    LONG state = 0;
    state |= element.unavailable ? STATE_SYSTEM_UNAVAILABLE : 0;
    state |= element.focusable ? STATE_SYSTEM_FOCUSABLE : 0;
    state |= focused ? STATE_SYSTEM_FOCUSED : 0;
    state |= element.checked ? STATE_SYSTEM_CHECKED : 0;
    state |= element.readOnly ? STATE_SYSTEM_READONLY : 0;
    state |= element.protectedText ? STATE_SYSTEM_PROTECTED : 0;
    state |= element.role == AccessibleRole::Link ? STATE_SYSTEM_LINKED : 0;
    state |= windowShown ? 0 : STATE_SYSTEM_INVISIBLE;
    return state;
}

// Needs 1 <= id <= kElementCount, which Resolve checks first. With 5 tab stops, id 3 is
// kTabOrder[2] and id 7 is the label of index 1.
WindowElementId ElementOfChildId(LONG id) {
    if (id <= static_cast<LONG>(kTabOrder.size())) {
        return kTabOrder[id - 1];
    }
    return ElementOf(static_cast<WindowLabel>(id - 1 - static_cast<LONG>(kTabOrder.size())));
}

void SetChild(VARIANT* out, LONG id) {
    out->vt = VT_I4;
    out->lVal = id;
}

}  // namespace

// Inverse of ElementOfChildId: after the loop, id is the tab-stop count plus 1, so with 5 tab
// stops label 1 gets 7. An element that is neither a tab stop nor a label gets CHILDID_SELF.
LONG AccessibleChildId(WindowElementId element) {
    LONG id = 1;
    for (const WindowElementId stop : kTabOrder) {
        if (stop == element) {
            return id;
        }
        ++id;
    }
    return element.kind == ElementKind::Label ? id + element.index : CHILDID_SELF;
}

// The object starts with one reference (references_ is 1), held by whoever creates it.
WindowAccessible::WindowAccessible(AccessibleHost& host, std::optional<WindowElementId> only)
    : host_(&host), only_(only) {}

HRESULT WindowAccessible::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // All three interfaces are the same pointer, since IAccessible derives from IDispatch and
    // IUnknown; the AddRef is the reference the caller must release.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG WindowAccessible::AddRef() {
    return static_cast<ULONG>(::InterlockedIncrement(&references_));
}

ULONG WindowAccessible::Release() {
    // After the delete only the local count is read, since the members are gone.
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT WindowAccessible::GetTypeInfoCount(UINT* count) {
    // A count of 0 tells clients there is no type information, which the three methods below
    // confirm with E_NOTIMPL.
    if (count == nullptr) {
        return E_INVALIDARG;
    }
    *count = 0;
    return S_OK;
}

HRESULT WindowAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT WindowAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT WindowAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    return E_NOTIMPL;
}

bool WindowAccessible::Resolve(const VARIANT& child, std::optional<AccessibleElement>& element) {
    // Disconnect leaves host_ null, so from then on every method that resolves a child fails
    // instead of calling into the closed window.
    if (host_ == nullptr || child.vt != VT_I4) {
        return false;
    }
    WindowElementId id{};
    // CHILDID_SELF is the object itself: the whole window (element left empty) or, for an edit
    // field's object, its one element.
    if (child.lVal == CHILDID_SELF) {
        if (!only_.has_value()) {
            element.reset();
            return true;
        }
        id = *only_;
    } else if (!only_.has_value() && child.lVal >= 1 && child.lVal <= kElementCount) {
        id = ElementOfChildId(child.lVal);
    } else {
        return false;
    }
    // The element must be in the host's current list; an id in range but absent from that list
    // resolves to nothing.
    for (const AccessibleElement& found : host_->CurrentElements()) {
        if (found.id == id) {
            element = found;
            return true;
        }
    }
    return false;
}

HRESULT WindowAccessible::get_accParent(IDispatch** parent) {
    if (parent == nullptr) {
        return E_INVALIDARG;
    }
    *parent = nullptr;
    if (host_ == nullptr) {
        return E_FAIL;
    }
    // The window's frame: what the system's own object of the window answers, too.
    return ::CreateStdAccessibleObject(host_->AccessibleWindow(), OBJID_WINDOW, IID_IDispatch,
                                       reinterpret_cast<void**>(parent));
}

HRESULT WindowAccessible::get_accChildCount(LONG* count) {
    if (count == nullptr) {
        return E_INVALIDARG;
    }
    *count = only_.has_value() ? 0 : kElementCount;
    return S_OK;
}

HRESULT WindowAccessible::get_accChild(VARIANT child, IDispatch** object) {
    if (object == nullptr) {
        return E_INVALIDARG;
    }
    *object = nullptr;
    std::optional<AccessibleElement> element;
    // The elements are simple children: their parent answers for them.
    return Resolve(child, element) ? S_FALSE : E_INVALIDARG;
}

HRESULT WindowAccessible::get_accName(VARIANT child, BSTR* name) {
    std::optional<AccessibleElement> element;
    if (!Resolve(child, element)) {
        return E_INVALIDARG;
    }
    // The window's own object is named by the application title; an element with an empty name
    // answers S_FALSE through Text.
    return Text(element ? element->name : std::string(kApplicationTitle), name);
}

HRESULT WindowAccessible::get_accValue(VARIANT child, BSTR* value) {
    std::optional<AccessibleElement> element;
    if (!Resolve(child, element)) {
        return E_INVALIDARG;
    }
    // The window's object has no value or description of its own, so both answer S_FALSE with a
    // null string.
    return Text(element ? element->value : std::string(), value);
}

HRESULT WindowAccessible::get_accDescription(VARIANT child, BSTR* description) {
    std::optional<AccessibleElement> element;
    if (!Resolve(child, element)) {
        return E_INVALIDARG;
    }
    return Text(element ? element->description : std::string(), description);
}

HRESULT WindowAccessible::get_accRole(VARIANT child, VARIANT* role) {
    std::optional<AccessibleElement> element;
    if (role == nullptr || !Resolve(child, element)) {
        return E_INVALIDARG;
    }
    role->vt = VT_I4;
    role->lVal = element ? RoleOf(element->role) : ROLE_SYSTEM_CLIENT;
    return S_OK;
}

HRESULT WindowAccessible::get_accState(VARIANT child, VARIANT* state) {
    std::optional<AccessibleElement> element;
    if (state == nullptr || !Resolve(child, element)) {
        return E_INVALIDARG;
    }
    // host_ is not null here because Resolve succeeded.
    const bool shown = ::IsWindowVisible(host_->AccessibleWindow()) != FALSE;
    state->vt = VT_I4;
    // The window's own object is focusable while shown and invisible otherwise; an element is
    // focused when the host's current focus is its id.
    state->lVal = element ? StateOf(*element, host_->CurrentFocus() == element->id, shown)
                          : (shown ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_INVISIBLE);
    return S_OK;
}

// No help, help topic or keyboard shortcut is offered: each output is cleared and S_FALSE
// returned.
HRESULT WindowAccessible::get_accHelp(VARIANT, BSTR* help) {
    if (help != nullptr) {
        *help = nullptr;
    }
    return S_FALSE;
}

HRESULT WindowAccessible::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
    if (file != nullptr) {
        *file = nullptr;
    }
    if (topic != nullptr) {
        *topic = -1;
    }
    return S_FALSE;
}

HRESULT WindowAccessible::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
    if (shortcut != nullptr) {
        *shortcut = nullptr;
    }
    return S_FALSE;
}

HRESULT WindowAccessible::get_accFocus(VARIANT* child) {
    if (child == nullptr) {
        return E_INVALIDARG;
    }
    child->vt = VT_EMPTY;
    if (host_ == nullptr) {
        return E_FAIL;
    }
    const std::optional<WindowElementId> focused = host_->CurrentFocus();
    if (!focused.has_value()) {
        return S_FALSE;
    }
    // An element's object reports itself only while that element has the focus; otherwise it
    // answers S_OK with VT_EMPTY.
    if (only_.has_value()) {
        if (*focused == *only_) {
            SetChild(child, CHILDID_SELF);
        }
        return S_OK;
    }
    // A focused element that is neither a tab stop nor a label comes back as CHILDID_SELF, the
    // window itself.
    SetChild(child, AccessibleChildId(*focused));
    return S_OK;
}

HRESULT WindowAccessible::get_accSelection(VARIANT* children) {
    if (children != nullptr) {
        children->vt = VT_EMPTY;
    }
    return S_FALSE;
}

HRESULT WindowAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    std::optional<AccessibleElement> element;
    if (!Resolve(child, element)) {
        return E_INVALIDARG;
    }
    // The window's object, and an action with an empty name, answer S_FALSE.
    return Text(element ? DefaultActionName(element->action) : "", action);
}

HRESULT WindowAccessible::accSelect(LONG flags, VARIANT child) {
    std::optional<AccessibleElement> element;
    // Only focusing is supported: flags 0 or SELFLAG_TAKEFOCUS pass, while SELFLAG_TAKESELECTION,
    // for example, is rejected. The window's object itself is rejected as well.
    if (!Resolve(child, element) || !element || (flags & ~SELFLAG_TAKEFOCUS) != 0) {
        return E_INVALIDARG;
    }
    // A non-focusable element is left as it is and reported with S_FALSE.
    if (!element->focusable) {
        return S_FALSE;
    }
    host_->TakeFocus(element->id);
    return S_OK;
}

HRESULT WindowAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                      VARIANT child) {
    std::optional<AccessibleElement> element;
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr ||
        !Resolve(child, element)) {
        return E_INVALIDARG;
    }
    RECT bounds{};
    // The host turns an element's rectangle into screen pixels; the window's object reports its
    // whole window rectangle, frame included.
    if (element) {
        bounds = host_->ScreenBounds(element->rect);
    } else {
        ::GetWindowRect(host_->AccessibleWindow(), &bounds);
    }
    *left = bounds.left;
    *top = bounds.top;
    *width = bounds.right - bounds.left;
    *height = bounds.bottom - bounds.top;
    return S_OK;
}

HRESULT WindowAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    std::optional<AccessibleElement> element;
    if (end == nullptr || !Resolve(start, element)) {
        return E_INVALIDARG;
    }
    end->vt = VT_EMPTY;
    // An element's object has no siblings or children to move to.
    if (only_.has_value()) {
        return S_FALSE;
    }
    LONG next = 0;
    // From the window itself only FIRSTCHILD and LASTCHILD lead anywhere; from an element only
    // NEXT and PREVIOUS, stepping by child id. Other directions give 0.
    if (!element) {
        next = direction == NAVDIR_FIRSTCHILD  ? 1
               : direction == NAVDIR_LASTCHILD ? kElementCount
                                               : 0;
    } else {
        const LONG id = AccessibleChildId(element->id);
        next = direction == NAVDIR_NEXT ? id + 1 : direction == NAVDIR_PREVIOUS ? id - 1 : 0;
    }
    // Stepping past either end fails: NEXT from the last child gives kElementCount + 1, and so
    // S_FALSE.
    if (next < 1 || next > kElementCount) {
        return S_FALSE;
    }
    SetChild(end, next);
    return S_OK;
}

HRESULT WindowAccessible::accHitTest(LONG left, LONG top, VARIANT* child) {
    if (child == nullptr) {
        return E_INVALIDARG;
    }
    child->vt = VT_EMPTY;
    if (host_ == nullptr) {
        return E_FAIL;
    }
    RECT window{};
    ::GetWindowRect(host_->AccessibleWindow(), &window);
    // Points are in screen coordinates; one outside the window's rectangle answers S_FALSE with
    // VT_EMPTY.
    if (::PtInRect(&window, POINT{left, top}) == FALSE) {
        return S_FALSE;
    }
    const std::optional<WindowElementId> found = host_->ElementAtScreen({left, top});
    SetChild(child,
             found.has_value() && !only_.has_value() ? AccessibleChildId(*found) : CHILDID_SELF);
    return S_OK;
}

HRESULT WindowAccessible::accDoDefaultAction(VARIANT child) {
    std::optional<AccessibleElement> element;
    if (!Resolve(child, element)) {
        return E_INVALIDARG;
    }
    // The window's object, and elements without an action, have no default action to do.
    if (!element || element->action == DefaultAction::None) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // A false from the host, which could not post the action, becomes E_FAIL.
    return host_->PostDefaultAction(element->id) ? S_OK : E_FAIL;
}

// Names and values are read-only through this interface.
HRESULT WindowAccessible::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT WindowAccessible::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

}  // namespace lumafort
