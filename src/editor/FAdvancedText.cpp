/*
 * Builds a piece of text for insertion: either the typed characters as they stand, or one
 * character in parentheses preceded by modifier tokens. The two radio buttons switch modes through
 * ModeClick, which enables the modifier boxes and limits the field to one character in key mode.
 * Insert checks the entries in Button2Click and ends the dialog with mrOk; Cancel and Escape end
 * it with mrCancel. The caller reads ComposedText after the dialog closes, and it reads the
 * controls, so it must be called while the dialog object still exists.
 */
#include "FAdvancedText.h"

#include "base/AppTitle.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kNoLimit = 32767; // QLineEdit's largest length
} // namespace

TFrmAdvancedText::TFrmAdvancedText(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmAdvancedText"));
    setWindowTitle(QStringLiteral("Advanced Text"));

    rbMultiCharText = new QRadioButton(QStringLiteral("Multi Character Text"), this);
    rbMultiCharText->setObjectName(QStringLiteral("rbMultiCharText"));
    // Multi-character mode is the start state; the ModeClick call at the end of the constructor
    // applies it to the boxes and the field.
    rbMultiCharText->setChecked(true);
    rbShortcutKey = new QRadioButton(QStringLiteral("Shortcut Key"), this);
    rbShortcutKey->setObjectName(QStringLiteral("rbShortcutKey"));
    Label1 = new QLabel(QStringLiteral("Text"), this);
    txtChar = new QLineEdit(this);
    txtChar->setObjectName(QStringLiteral("txtChar"));
    Label1->setBuddy(txtChar);
    cbAlt = new QCheckBox(QStringLiteral("Alt"), this);
    cbAlt->setObjectName(QStringLiteral("cbAlt"));
    cbControl = new QCheckBox(QStringLiteral("Control"), this);
    cbControl->setObjectName(QStringLiteral("cbControl"));
    cbShift = new QCheckBox(QStringLiteral("Shift"), this);
    cbShift->setObjectName(QStringLiteral("cbShift"));
    Button2 = new QPushButton(QStringLiteral("Insert"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Insert is the default button, so Enter in the text field confirms; Cancel is kept from
    // becoming the default when it has focus.
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbMultiCharText);
    modes->addWidget(rbShortcutKey);
    auto *text = new QHBoxLayout;
    text->addWidget(Label1);
    text->addWidget(txtChar, 1);
    auto *keysBox = new QGroupBox(this);
    auto *keys = new QHBoxLayout(keysBox);
    keys->addWidget(cbAlt);
    keys->addWidget(cbControl);
    keys->addWidget(cbShift);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(modes);
    all->addLayout(text);
    all->addWidget(keysBox);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);

    connect(rbMultiCharText, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(rbShortcutKey, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &TFrmAdvancedText::reject);
    ModeClick();
}

void TFrmAdvancedText::ModeClick()
{
    const bool keyMode = rbShortcutKey->isChecked();
    // The boxes keep their checked state while they are disabled.
    cbAlt->setEnabled(keyMode);
    cbControl->setEnabled(keyMode);
    cbShift->setEnabled(keyMode);
    if (keyMode) {
        // Entering key mode keeps only the first character, so "abc" becomes "a"; going back to
        // text mode lifts the limit but does not bring back the cut characters.
        txtChar->setText(txtChar->text().left(1));
        txtChar->setMaxLength(1);
    } else {
        txtChar->setMaxLength(kNoLimit);
    }
    if (txtChar->isEnabled()) txtChar->setFocus();
}

void TFrmAdvancedText::Button2Click()
{
    // Text of only blanks counts as empty, the same test ComposedText makes, so a confirmed dialog
    // never composes an empty result.
    if (Trim(txtChar->text().toStdString()).empty()) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), MessageText(kEnterSomeTextMessage),
                        QMessageBox::Ok, this);
        box.exec();
        txtChar->setFocus();
        return;
    }
    // The question comes whenever no box is checked, whatever the mode; any answer but Yes leaves
    // the dialog open.
    if (!cbAlt->isChecked() && !cbControl->isChecked() && !cbShift->isChecked()) {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kAppTitle), MessageText(kNoSpecialKeysQuestion),
                        QMessageBox::Yes | QMessageBox::No, this);
        if (box.exec() != QMessageBox::Yes) return;
    }
    done(mrOk);
}

// Escape and the close button come here too, so every way out but Insert gives mrCancel.
void TFrmAdvancedText::reject() { done(mrCancel); }

std::string TFrmAdvancedText::ComposedText() const
{
    const std::string text = txtChar->text().toStdString();
    if (Trim(text).empty()) return std::string();
    if (!rbShortcutKey->isChecked()) return text;
    // Each modifier is put in front of what is already there, so "a" with all three boxes checked
    // gives "{SHIFT}{CONTROL}{ALT}(a)"; the text inside the parentheses is not trimmed.
    std::string result = "(" + text + ")";
    if (cbAlt->isChecked()) result = "{ALT}" + result;
    if (cbControl->isChecked()) result = "{CONTROL}" + result;
    if (cbShift->isChecked()) result = "{SHIFT}" + result;
    return result;
}
