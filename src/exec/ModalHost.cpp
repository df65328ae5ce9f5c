#include "ModalHost.h"

#include <QDialog>

TModalScope::TModalScope(IModalHost *host, bool handForeground) : FHost(host), FHandForeground(handForeground)
{
    if (FHost) FHost->EnterModal();
}

TModalScope::~TModalScope()
{
    if (FHost) FHost->LeaveModal(FHandForeground);
}

void TModalScope::Prepare(QDialog &dialog)
{
    // Window-modal without a parent window blocks nothing; exec() still waits for it.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

int ExecModal(QDialog &dialog, IModalHost *host, bool handForeground)
{
    TModalScope scope(host, handForeground);
    TModalScope::Prepare(dialog);
    return dialog.exec();
}

std::function<int(QDialog &)> ModalRun(IModalHost *host, bool handForeground)
{
    return [host, handForeground](QDialog &dialog) { return ExecModal(dialog, host, handForeground); };
}
