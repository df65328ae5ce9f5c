#pragma once
// The site both callers create: a site that can also name the window that owns the
// script's dialogs. Created without an owner, so it names none.
#include "ScriptSite.h"

class QWidget;

class TScriptSiteWindow : public TScriptSite {
public:
    explicit TScriptSiteWindow(QWidget *owner = nullptr) : FOwner(owner) {}
    // The owner window, S_OK; null and S_FALSE without one.
    HRESULT GetWindow(QWidget **window) const;
    HRESULT EnableModeless(bool) { return S_OK; }

private:
    QWidget *FOwner;
};
