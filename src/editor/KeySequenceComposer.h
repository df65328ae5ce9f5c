#pragma once
// The advanced text composer: turns a piece of text, or one key with modifier keys, into
// a text of the keystroke language. The caller runs it modally and reads ComposedText
// when it closed with mrOk.
#include "base/ModalResult.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

inline constexpr const char *kEnterSomeTextMessage = "Please enter some text";
inline constexpr const char *kNoSpecialKeysQuestion =
    "None of the special keys are selected\rDo you still want to add the text ?";

class TKeySequenceComposer : public QDialog {
    Q_OBJECT
public:
    explicit TKeySequenceComposer(QWidget *parent = nullptr);

    // The keystrokes that type the text of charEdit exactly as typed in "Multi Character
    // Text" mode (characters the keystroke language gives a meaning are written as named
    // keys, LiteralKeys); in "Shortcut Key" mode the character so written, in parentheses
    // after {SHIFT}, {CONTROL} and {ALT} for the checked boxes (in that order); empty when
    // the field is blank.
    std::string ComposedText() const;

    // Mode switching (either radio button): the boxes are enabled exactly in Shortcut Key
    // mode, where the field takes one character; the focus goes to the field.
    void onModeChanged();
    // Insert: refuses a blank field, asks in Shortcut Key mode when no modifier box is
    // checked, closes with mrOk.
    void onInsertClicked();

    QRadioButton *textModeButton;
    QRadioButton *keyModeButton;
    QLabel *charLabel;
    QLineEdit *charEdit;
    QCheckBox *altBox;
    QCheckBox *controlBox;
    QCheckBox *shiftBox;
    QPushButton *insertButton; // Insert
    QPushButton *cancelButton; // Cancel

public slots:
    void reject() override;
};
