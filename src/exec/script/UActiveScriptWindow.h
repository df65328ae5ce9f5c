#pragma once
// The site both callers create: a site that can also name the window that owns the
// script's dialogs. Created without an owner, so it names none.
#include "UActiveScriptSite.h"

class QWidget;

class TActiveScriptWindow : public TActiveScriptSite {
public:
    explicit TActiveScriptWindow(QWidget *owner = nullptr) : FOwner(owner) {}
    // The owner window, S_OK; null and S_FALSE without one.
    HRESULT GetWindow(QWidget **window) const;
    HRESULT EnableModeless(bool) { return S_OK; }

private:
    QWidget *FOwner;
};
