#pragma once
// The options dialog: the user changes the options of Options.ini and the autostart
// entry. Save validates the numeric fields, writes Options.ini itself and writes or
// removes the autostart entry; the caller then reloads its options from the file.
//
// Calling protocol of a window that keeps its own options (the ink window):
//   TOptionsDialog dialog;               // filled from the file
//   dialog.ShowOptions(own);          // refilled from the window's own options
//   if (dialog.exec() == mrOk) { dialog.ReadOptions(own); SaveOptions(own); }
//   LoadOptions(own);                 // in every case: the file is the truth
//   ... apply `own` to the window.
// RunOptionsDialog does the same with a temporary object (the shortcut editor).
#include "base/ModalResult.h"
#include "settings/Options.h"

#include <QDialog>
#include <QWidget>

#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The name of the autostart entry the dialog writes.
inline constexpr const char *kAutoStartName = "Quorvane";
inline constexpr const char *kOptionsCaption = "Quorvane Deza - Options";
// Messages of ValidateInput (a lone CR breaks the line).
inline constexpr const char *kInvalidDelayMessage =
    "Please enter a valid Delay\r[Delay Range 100 ms - 50000 ms(50 secs)] ";
inline constexpr const char *kInvalidTransparencyMessage = "Please enter a valid Transparancy\r[Range 1 - 90] ";
// Shown when Options.ini could not be written; the file name follows on a new line.
inline constexpr const char *kOptionsNotSavedMessage = "Unable to save the options file.";

// True when the text, with surrounding blanks removed, is a whole number in the
// options' integer syntax (optional sign; decimal digits, or hexadecimal digits after
// "$", "x" or "0x") that fits 32 bits signed.
bool IsIntegerText(std::string_view text);

// An up-down control attached to an edit: its arrows (and the Up and Down keys in the
// edit or on the control) step the position within the range and write it into the
// edit. The position is read back from the edit's text while that is a number.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit *associate, int min, int max, QWidget *parent = nullptr);

    // The number in the edit, kept within the range; the last position written when
    // the edit holds no number.
    int Position() const;
    // Sets the position, kept within the range, and writes it into the edit.
    void SetPosition(int position);
    void StepBy(int steps);
    int Min() const { return FMin; }
    int Max() const { return FMax; }

    QToolButton *upButton;
    QToolButton *downButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *FAssociate;
    int FMin, FMax;
    int FPosition;
};

class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and fills it from Options.ini and the autostart entry; needs no
    // user interaction.
    explicit TOptionsDialog(QWidget *parent = nullptr);

    // Fills the controls from a set of options.
    void ShowOptions(const TOptions &options);
    // True when both numeric fields are acceptable; otherwise shows the message of the
    // first bad one (the delay first), focuses that field and answers false.
    bool ValidateInput();
    // Copies the controls into every field.
    void ReadOptions(TOptions &options) const;

    // Handlers.
    void onSaveClicked();
    void onGradientToggled();
    void onPlaySoundToggled();
    void onBrowseErrorSoundClicked();

    QPushButton *saveButton;
    QPushButton *cancelButton;
    QGroupBox *optionsGroup;
    QLabel *delayLabel;
    QLineEdit *delayEdit;
    QLabel *msecLabel;
    QLabel *transparencyLabel;
    QLineEdit *transparencyEdit;
    TUpDown *transparencyUpDown;
    QCheckBox *gradientBox;
    QComboBox *gradientColourCombo;
    QCheckBox *stayOnTopBox;
    QCheckBox *minimizeToTrayBox;
    QCheckBox *confirmOnExitBox;
    QCheckBox *directlyExecuteBox;
    QCheckBox *resetTextModeBox;
    QCheckBox *autostartBox;
    QCheckBox *playSoundBox;
    QLabel *errorSoundLabel;
    QLineEdit *errorSoundEdit;
    QToolButton *browseErrorSoundButton;

public slots:
    // The close box and Escape end the dialog with mrCancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void ShowMessage(const char *text, QWidget *focus);
    bool FCentred = false;
};

// The shortcut editor's calling protocol: a temporary set of options loaded from the
// file, shown, read back and saved on Save, then loaded again. Answers the modal result.
int RunOptionsDialog(QWidget *parent = nullptr);
