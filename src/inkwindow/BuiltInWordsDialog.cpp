#include "BuiltInWordsDialog.h"

#include "BuiltInCommands.h"

#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

TBuiltInWordsDialog::TBuiltInWordsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Deza version Commands"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(455, 438);

    wordsView = new QTextEdit(this);
    wordsView->setObjectName(QStringLiteral("wordsView"));
    wordsView->setGeometry(8, 8, 438, 377);
    wordsView->setReadOnly(true);
    wordsView->setAcceptRichText(false);
    wordsView->setLineWrapMode(QTextEdit::NoWrap);
    wordsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    closeButton = new QPushButton(QStringLiteral("closeButton"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(371, 399, 75, 25);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
    BuildControls();
}

void TBuiltInWordsDialog::BuildControls()
{
    wordsView->clear();
    QStringList lines;
    for (const auto &line : CommandListLines()) lines << QString::fromStdString(line);
    wordsView->setPlainText(lines.join(QLatin1Char('\n')));
}
