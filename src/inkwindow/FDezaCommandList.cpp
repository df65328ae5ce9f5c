#include "FDezaCommandList.h"

#include "BuiltInCommands.h"

#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

TFrmDezaCommandList::TFrmDezaCommandList(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Deza version Commands"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(455, 438);

    redCommandInfo = new QTextEdit(this);
    redCommandInfo->setObjectName(QStringLiteral("redCommandInfo"));
    redCommandInfo->setGeometry(8, 8, 438, 377);
    redCommandInfo->setReadOnly(true);
    redCommandInfo->setAcceptRichText(false);
    redCommandInfo->setLineWrapMode(QTextEdit::NoWrap);
    redCommandInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Close->setGeometry(371, 399, 75, 25);
    Close->setDefault(true);
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
    FormCreate();
}

void TFrmDezaCommandList::FormCreate()
{
    redCommandInfo->clear();
    QStringList lines;
    for (const auto &line : CommandListLines()) lines << QString::fromStdString(line);
    redCommandInfo->setPlainText(lines.join(QLatin1Char('\n')));
}
