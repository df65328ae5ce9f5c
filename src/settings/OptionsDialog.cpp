#include "OptionsDialog.h"

#include "MessageBox.h"
#include "UserDataFolder.h"
#include "base/AppTitle.h"
#include "base/InstalledData.h"
#include "base/MessageText.h"
#include "base/StrUtil.h"
#include "platform/ini/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <exception>

bool IsIntegerText(std::string_view text)
{
    std::int32_t value = 0;
    return TryParseInt32(Trim(text), value);
}

namespace {

// The value of a text that passed IsIntegerText.
std::int32_t integerValue(const QString &text)
{
    std::int32_t value = 0;
    TryParseInt32(Trim(text.toStdString()), value);
    return value;
}

} // namespace

// ---- up-down --------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit *associate, int min, int max, QWidget *parent)
    : QWidget(parent),
      FAssociate(associate),
      FMin(min),
      FMax(max),
      FPosition(min)
{
    setFocusPolicy(Qt::StrongFocus);
    upButton = new QToolButton(this);
    upButton->setObjectName(QStringLiteral("upButton"));
    upButton->setArrowType(Qt::UpArrow);
    upButton->setFocusPolicy(Qt::NoFocus);
    upButton->setAutoRepeat(true);
    downButton = new QToolButton(this);
    downButton->setObjectName(QStringLiteral("downButton"));
    downButton->setArrowType(Qt::DownArrow);
    downButton->setFocusPolicy(Qt::NoFocus);
    downButton->setAutoRepeat(true);
    connect(upButton, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(downButton, &QToolButton::clicked, this, [this] { StepBy(-1); });
    if (FAssociate) FAssociate->installEventFilter(this);
}

int TUpDown::Position() const
{
    if (FAssociate) {
        const std::string text = FAssociate->text().toStdString();
        std::int32_t value = 0;
        if (TryParseInt32(Trim(text), value)) return std::clamp<int>(value, FMin, FMax);
    }
    return FPosition;
}

void TUpDown::SetPosition(int position)
{
    FPosition = std::clamp(position, FMin, FMax);
    if (FAssociate) FAssociate->setText(QString::number(FPosition));
}

void TUpDown::StepBy(int steps) { SetPosition(Position() + steps); }

bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FAssociate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) StepBy(event->key() == Qt::Key_Up ? 1 : -1);
    else QWidget::keyPressEvent(event);
}

void TUpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    upButton->setGeometry(0, 0, width(), half);
    downButton->setGeometry(0, half, width(), height() - half);
}

// ---- dialog ---------------------------------------------------------------------

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption, int x, int y, int w, int h)
{
    auto *c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, w, h);
    return c;
}

QLabel *label(QWidget *parent, const char *name, const char *caption, int x, int y, int w, int h)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

TOptionsDialog::TOptionsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmOptions"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(428, 378);

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setGeometry(257, 345, 75, 25);
    saveButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(345, 345, 75, 25);
    cancelButton->setAutoDefault(false);

    optionsGroup = new QGroupBox(this);
    optionsGroup->setObjectName(QStringLiteral("optionsGroup"));
    optionsGroup->setGeometry(8, 8, 412, 321);
    QWidget *g = optionsGroup;

    delayLabel = label(g, "delayLabel", "Recognition Delay", 16, 24, 87, 13);
    delayEdit = new QLineEdit(g);
    delayEdit->setObjectName(QStringLiteral("delayEdit"));
    delayEdit->setGeometry(137, 26, 57, 21);
    msecLabel = label(g, "msecLabel", "msec", 200, 24, 25, 13);
    transparencyLabel = label(g, "transparencyLabel", "Transparency %", 16, 56, 76, 13);
    transparencyEdit = new QLineEdit(QStringLiteral("10"), g);
    transparencyEdit->setObjectName(QStringLiteral("transparencyEdit"));
    transparencyEdit->setGeometry(137, 53, 57, 21);
    transparencyUpDown = new TUpDown(transparencyEdit, 1, 90, g);
    transparencyUpDown->setObjectName(QStringLiteral("transparencyUpDown"));
    transparencyUpDown->setGeometry(193, 53, 16, 21);
    transparencyUpDown->SetPosition(10);
    gradientBox = checkBox(g, "gradientBox", "Enable Gradient Window Color", 16, 87, 177, 17);
    gradientColourCombo = new QComboBox(g);
    gradientColourCombo->setObjectName(QStringLiteral("gradientColourCombo"));
    gradientColourCombo->setGeometry(193, 85, 145, 21);
    gradientColourCombo->setEditable(false);
    stayOnTopBox = checkBox(g, "stayOnTopBox", "Stay On Top of All Window", 16, 115, 353, 17);
    minimizeToTrayBox = checkBox(g, "minimizeToTrayBox", "Minimize to Tray On Close", 16, 139, 353, 17);
    confirmOnExitBox = checkBox(g, "confirmOnExitBox", "Confirm on Exit", 16, 163, 358, 17);
    directlyExecuteBox =
        checkBox(g, "directlyExecuteBox", "Directly execute command if not in Shortcut List", 16, 187, 353, 17);
    resetTextModeBox = checkBox(g, "resetTextModeBox", "Automatically reset Tablet PC Input Panel mode after a command",
                                16, 210, 353, 17);
    // The entry makes the desktop session start the program when the user logs in.
    autostartBox = checkBox(g, "autostartBox", "Start With Desktop Session", 16, 235, 353, 17);
    playSoundBox = checkBox(g, "playSoundBox", "Play sound on Command Completion", 16, 259, 353, 17);
    errorSoundLabel = label(g, "errorSoundLabel", "Error Sound", 16, 290, 56, 13);
    errorSoundEdit = new QLineEdit(QString::fromLatin1(kDefaultErrorWave), g);
    errorSoundEdit->setObjectName(QStringLiteral("errorSoundEdit"));
    errorSoundEdit->setGeometry(98, 286, 247, 21);
    errorSoundEdit->setReadOnly(true);
    browseErrorSoundButton = new QToolButton(g);
    browseErrorSoundButton->setObjectName(QStringLiteral("browseErrorSoundButton"));
    browseErrorSoundButton->setGeometry(342, 284, 27, 25);
    browseErrorSoundButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseErrorSoundButton->setToolTip(QStringLiteral("Select Sound File"));
    browseErrorSoundButton->setAccessibleName(QStringLiteral("Select Sound File"));
    browseErrorSoundButton->setFocusPolicy(Qt::StrongFocus);

    // Tab order: the buttons, then the group box's controls by their tab numbers.
    const QList<QWidget *> order = {saveButton,        cancelButton,           delayEdit,          transparencyEdit,
                                    gradientBox,       stayOnTopBox,           transparencyUpDown, playSoundBox,
                                    minimizeToTrayBox, confirmOnExitBox,       directlyExecuteBox, autostartBox,
                                    errorSoundEdit,    browseErrorSoundButton, resetTextModeBox,   gradientColourCombo};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // A check box runs its handler whenever its state changes, also when the dialog
    // changes it itself, and not when it is set to the state it already has.
    connect(gradientBox, &QCheckBox::toggled, this, [this] { onGradientToggled(); });
    connect(playSoundBox, &QCheckBox::toggled, this, [this] { onPlaySoundToggled(); });
    connect(browseErrorSoundButton, &QToolButton::clicked, this, [this] { onBrowseErrorSoundClicked(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, &TOptionsDialog::reject);

    BuildControls();
    saveButton->setFocus();
}

void TOptionsDialog::BuildControls()
{
    gradientColourCombo->clear();
    const TGradientValueList &colours = GradientValues();
    for (int i = 0; i < colours.Count(); ++i)
        gradientColourCombo->addItem(QString::fromStdString(colours.GetItem(i)->Name));
    TOptions options;
    LoadOptions(options);
    ShowOptions(options);
    if (IsAutoStartEnabled(kAutoStartName)) autostartBox->setChecked(true);
    setWindowTitle(QString::fromLatin1(kOptionsCaption));
}

void TOptionsDialog::ShowOptions(const TOptions &o)
{
    gradientBox->setChecked(o.EnableGradient);
    gradientColourCombo->setCurrentIndex(
        o.GradientNumber >= 0 && o.GradientNumber < gradientColourCombo->count() ? o.GradientNumber : -1);
    delayEdit->setText(QString::number(o.Delay));
    // The up-down holds 1 to 90: a stored 0 (which the file allows) shows, and is saved
    // back, as 1.
    transparencyUpDown->SetPosition(static_cast<std::int16_t>(o.Transparency & 0xFFFF));
    stayOnTopBox->setChecked(o.StayOnTop);
    playSoundBox->setChecked(o.PlaySound);
    minimizeToTrayBox->setChecked(o.MinimizeToTray);
    confirmOnExitBox->setChecked(o.ConfirmOnExit);
    directlyExecuteBox->setChecked(o.DirectlyExecute);
    resetTextModeBox->setChecked(o.ResetTwipAfterCommand);
    errorSoundEdit->setText(QString::fromStdString(o.ErrorWaveFile));
    onPlaySoundToggled();
}

void TOptionsDialog::onGradientToggled() { gradientColourCombo->setEnabled(gradientBox->isChecked()); }

void TOptionsDialog::onPlaySoundToggled()
{
    const bool on = playSoundBox->isChecked();
    errorSoundEdit->setEnabled(on);
    browseErrorSoundButton->setEnabled(on);
}

void TOptionsDialog::onBrowseErrorSoundClicked()
{
    QFileDialog fileDialog(this, QStringLiteral("Select Sound File"));
    fileDialog.setObjectName(QStringLiteral("fileDialog"));
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog.setFileMode(QFileDialog::ExistingFile);
    fileDialog.setNameFilters({QStringLiteral("Wav File (*.wav)")});
    fileDialog.setDefaultSuffix(QStringLiteral("wav"));
    // It starts at the sound already chosen, else in the desktop's sound themes.
    const QFileInfo current(errorSoundEdit->text().trimmed());
    if (current.isAbsolute() && current.dir().exists()) {
        fileDialog.setDirectory(current.absolutePath());
        fileDialog.selectFile(current.fileName());
    } else {
        const QString sounds = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("sounds"),
                                                      QStandardPaths::LocateDirectory);
        fileDialog.setDirectory(sounds.isEmpty() ? QDir::homePath() : sounds);
        if (!current.fileName().isEmpty()) fileDialog.selectFile(current.fileName());
    }
    if (fileDialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = fileDialog.selectedFiles();
    if (!chosen.isEmpty()) errorSoundEdit->setText(chosen.first());
}

void TOptionsDialog::ShowMessage(const char *text, QWidget *focus)
{
    ShowMessageBox(this, QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), MessageText(text));
    if (focus) focus->setFocus();
}

bool TOptionsDialog::ValidateInput()
{
    auto acceptable = [](const QLineEdit *edit, int min, int max) {
        const std::string text = Trim(edit->text().toStdString());
        if (text.empty() || !IsIntegerText(text)) return false;
        const std::int32_t value = integerValue(edit->text());
        return value >= min && value <= max;
    };
    if (!acceptable(delayEdit, 100, 50000)) {
        ShowMessage(kInvalidDelayMessage, delayEdit);
        return false;
    }
    if (!acceptable(transparencyEdit, 1, 90)) {
        ShowMessage(kInvalidTransparencyMessage, transparencyEdit);
        return false;
    }
    return true;
}

void TOptionsDialog::ReadOptions(TOptions &o) const
{
    o.EnableGradient = gradientBox->isChecked();
    o.GradientNumber = gradientColourCombo->currentIndex();
    o.Delay = integerValue(delayEdit->text());
    o.Transparency = static_cast<std::int16_t>(transparencyUpDown->Position());
    o.StayOnTop = stayOnTopBox->isChecked();
    o.PlaySound = playSoundBox->isChecked();
    o.MinimizeToTray = minimizeToTrayBox->isChecked();
    o.ConfirmOnExit = confirmOnExitBox->isChecked();
    o.DirectlyExecute = directlyExecuteBox->isChecked();
    o.ResetTwipAfterCommand = resetTextModeBox->isChecked();
    o.ErrorWaveFile = errorSoundEdit->text().toStdString();
}

void TOptionsDialog::onSaveClicked()
{
    if (!ValidateInput()) return;
    TOptions options;
    LoadOptions(options);
    ReadOptions(options);
    const std::string file = OptionsFilePath();
    std::string error;
    if (!SaveOptions(options, file, &error)) {
        // Nothing was written; the dialog stays open so that nothing the user chose is lost.
        ShowMessageBox(
            this, QMessageBox::Critical, QString::fromLatin1(kAppTitle),
            MessageText(std::string(kOptionsNotSavedMessage) + "\r" + file + (error.empty() ? "" : "\r" + error)));
        return;
    }
    try {
        SetAutoStart(kAutoStartName, QvExecutablePath(), autostartBox->isChecked());
    } catch (const std::exception &e) {
        // The entry itself could not be written or removed: Options.ini is saved, the
        // dialog stays open.
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()));
        return;
    }
    done(mrOk);
}

void TOptionsDialog::reject() { done(mrCancel); }

void TOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FCentred) return;
    FCentred = true;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    }
}

int RunOptionsDialog(QWidget *parent)
{
    TOptions options;
    LoadOptions(options);
    TOptionsDialog dialog(parent);
    dialog.ShowOptions(options);
    const int result = dialog.exec();
    if (result == mrOk) {
        dialog.ReadOptions(options);
        SaveOptions(options);
    }
    LoadOptions(options);
    return result;
}
