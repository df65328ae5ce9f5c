#include "KeySequenceComposer.h"

#include "base/AppTitle.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "exec/KeySequence.h"
#include "settings/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kNoLimit = 32767; // QLineEdit's largest length
} // namespace

TKeySequenceComposer::TKeySequenceComposer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmAdvancedText"));
    setWindowTitle(QStringLiteral("Advanced Text"));

    textModeButton = new QRadioButton(QStringLiteral("Multi Character Text"), this);
    textModeButton->setObjectName(QStringLiteral("textModeButton"));
    textModeButton->setChecked(true);
    keyModeButton = new QRadioButton(QStringLiteral("Shortcut Key"), this);
    keyModeButton->setObjectName(QStringLiteral("keyModeButton"));
    charLabel = new QLabel(QStringLiteral("Text"), this);
    charEdit = new QLineEdit(this);
    charEdit->setObjectName(QStringLiteral("charEdit"));
    charLabel->setBuddy(charEdit);
    altBox = new QCheckBox(QStringLiteral("Alt"), this);
    altBox->setObjectName(QStringLiteral("altBox"));
    controlBox = new QCheckBox(QStringLiteral("Control"), this);
    controlBox->setObjectName(QStringLiteral("controlBox"));
    shiftBox = new QCheckBox(QStringLiteral("Shift"), this);
    shiftBox->setObjectName(QStringLiteral("shiftBox"));
    insertButton = new QPushButton(QStringLiteral("Insert"), this);
    insertButton->setObjectName(QStringLiteral("insertButton"));
    insertButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    auto *modes = new QHBoxLayout;
    modes->addWidget(textModeButton);
    modes->addWidget(keyModeButton);
    auto *text = new QHBoxLayout;
    text->addWidget(charLabel);
    text->addWidget(charEdit, 1);
    auto *keysBox = new QGroupBox(this);
    auto *keys = new QHBoxLayout(keysBox);
    keys->addWidget(altBox);
    keys->addWidget(controlBox);
    keys->addWidget(shiftBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(insertButton);
    buttons->addWidget(cancelButton);
    auto *all = new QVBoxLayout(this);
    all->addLayout(modes);
    all->addLayout(text);
    all->addWidget(keysBox);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);

    connect(textModeButton, &QRadioButton::clicked, this, [this] { onModeChanged(); });
    connect(keyModeButton, &QRadioButton::clicked, this, [this] { onModeChanged(); });
    connect(insertButton, &QPushButton::clicked, this, [this] { onInsertClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, &TKeySequenceComposer::reject);
    onModeChanged();
}

void TKeySequenceComposer::onModeChanged()
{
    const bool keyMode = keyModeButton->isChecked();
    // The boxes keep their checked state while they are disabled.
    altBox->setEnabled(keyMode);
    controlBox->setEnabled(keyMode);
    shiftBox->setEnabled(keyMode);
    if (keyMode) {
        charEdit->setText(charEdit->text().left(1));
        charEdit->setMaxLength(1);
    } else {
        charEdit->setMaxLength(kNoLimit);
    }
    if (charEdit->isEnabled()) charEdit->setFocus();
}

void TKeySequenceComposer::onInsertClicked()
{
    if (Trim(charEdit->text().toStdString()).empty()) {
        ShowMessageBox(this, QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), MessageText(kEnterSomeTextMessage));
        charEdit->setFocus();
        return;
    }
    // The boxes count only in Shortcut Key mode: plain text is never asked about them.
    if (keyModeButton->isChecked() && !altBox->isChecked() && !controlBox->isChecked() && !shiftBox->isChecked()) {
        if (ShowMessageBox(this, QMessageBox::Question, QString::fromLatin1(kAppTitle),
                           MessageText(kNoSpecialKeysQuestion), QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    done(mrOk);
}

void TKeySequenceComposer::reject() { done(mrCancel); }

std::string TKeySequenceComposer::ComposedText() const
{
    const std::string text = charEdit->text().toStdString();
    if (Trim(text).empty()) return std::string();
    if (!keyModeButton->isChecked()) return LiteralKeys(text);
    std::string result = "(" + LiteralKeys(text) + ")";
    if (altBox->isChecked()) result = "{ALT}" + result;
    if (controlBox->isChecked()) result = "{CONTROL}" + result;
    if (shiftBox->isChecked()) result = "{SHIFT}" + result;
    return result;
}
