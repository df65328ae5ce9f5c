// Program entry. For now the program shows the list of built-in words; words are run
// from the terminal with quorvane-run.
#include "inkwindow/FDezaCommandList.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TFrmDezaCommandList dlg;
    return dlg.exec() == QDialog::Accepted ? 0 : 1;
}
