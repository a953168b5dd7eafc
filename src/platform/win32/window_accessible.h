// The main window's drawn elements for screen readers: an MSAA object (IAccessible) over the
// element table, handed out through WM_GETOBJECT. The window's own object has the elements as
// simple children; an edit field's object is that one element.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <optional>
#include <vector>

#include "ui/window_accessibility.h"

namespace lumafort {

// What the object asks of the window. The window outlives no object a screen reader may hold:
// it calls Disconnect on its way out, after which every question fails.
class AccessibleHost {
  public:
    virtual HWND AccessibleWindow() = 0;
    virtual std::vector<AccessibleElement> CurrentElements() = 0;
    virtual std::optional<WindowElementId> CurrentFocus() = 0;
    // An element's rectangle on the screen, in physical pixels.
    virtual RECT ScreenBounds(const ElementRect& rect) = 0;
    // The element under a point of the screen, if any.
    virtual std::optional<WindowElementId> ElementAtScreen(POINT point) = 0;
    // Runs the default action after the call has returned (it may open a modal window).
    virtual bool PostDefaultAction(WindowElementId element) = 0;
    virtual void TakeFocus(WindowElementId element) = 0;

  protected:
    ~AccessibleHost() = default;
};

// The child id of an element in the window's object: its place in the element list, from 1.
LONG AccessibleChildId(WindowElementId element);

class WindowAccessible : public IAccessible {
  public:
    // `only`: the object is that one element (an edit field's own window); else the window's.
    WindowAccessible(AccessibleHost& host, std::optional<WindowElementId> only);
    void Disconnect() { host_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: not offered; clients use the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

  private:
    virtual ~WindowAccessible() = default;

    // The element a child id names; empty for the object itself when it is the window's. False
    // when the id names nothing or the window is gone.
    bool Resolve(const VARIANT& child, std::optional<AccessibleElement>& element);

    LONG references_ = 1;
    AccessibleHost* host_;
    std::optional<WindowElementId> only_;
};

}  // namespace lumafort
