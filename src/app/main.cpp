// Program entry. For now the program shows the list of built-in words; words are run
// from the terminal with quorvane-run.
#include "inkwindow/FDezaCommandList.h"
#include "platform/ink/InkProcess.h"
#include "platform/ink/TInkRecognizers.h"

#include <QApplication>

int main(int argc, char **argv)
{
    PrepareInkProcess(argv);
    QApplication app(argc, argv);
    // The handwriting engine loads while the window comes up.
    DefaultInkRecognizers().StartInBackground();
    TFrmDezaCommandList dlg;
    return dlg.exec() == QDialog::Accepted ? 0 : 1;
}
