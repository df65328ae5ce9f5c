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
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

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

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The dialog's smallest size: it grows beyond it as far as its texts need.
constexpr QSize kLeastSize(428, 378);

} // namespace

TOptionsDialog::TOptionsDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmOptions"));

    saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);

    optionsGroup = new QGroupBox(this);
    optionsGroup->setObjectName(QStringLiteral("optionsGroup"));
    QWidget *g = optionsGroup;

    delayLabel = label(g, "delayLabel", "Recognition Delay");
    delayEdit = new QLineEdit(g);
    delayEdit->setObjectName(QStringLiteral("delayEdit"));
    msecLabel = label(g, "msecLabel", "msec");
    transparencyLabel = label(g, "transparencyLabel", "Transparency %");
    transparencyEdit = new QLineEdit(QStringLiteral("10"), g);
    transparencyEdit->setObjectName(QStringLiteral("transparencyEdit"));
    transparencyUpDown = new TUpDown(transparencyEdit, 1, 90, g);
    transparencyUpDown->setObjectName(QStringLiteral("transparencyUpDown"));
    transparencyUpDown->SetPosition(10);
    gradientBox = checkBox(g, "gradientBox", "Enable Gradient Window Color");
    gradientColourCombo = new QComboBox(g);
    gradientColourCombo->setObjectName(QStringLiteral("gradientColourCombo"));
    gradientColourCombo->setEditable(false);
    stayOnTopBox = checkBox(g, "stayOnTopBox", "Stay On Top of All Window");
    minimizeToTrayBox = checkBox(g, "minimizeToTrayBox", "Minimize to Tray On Close");
    confirmOnExitBox = checkBox(g, "confirmOnExitBox", "Confirm on Exit");
    directlyExecuteBox = checkBox(g, "directlyExecuteBox", "Directly execute command if not in Shortcut List");
    resetTextModeBox =
        checkBox(g, "resetTextModeBox", "Automatically reset Tablet PC Input Panel mode after a command");
    // The entry makes the desktop session start the program when the user logs in.
    autostartBox = checkBox(g, "autostartBox", "Start With Desktop Session");
    playSoundBox = checkBox(g, "playSoundBox", "Play sound on Command Completion");
    errorSoundLabel = label(g, "errorSoundLabel", "Error Sound");
    errorSoundEdit = new QLineEdit(QString::fromLatin1(kDefaultErrorWave), g);
    errorSoundEdit->setObjectName(QStringLiteral("errorSoundEdit"));
    errorSoundEdit->setReadOnly(true);
    browseErrorSoundButton = new QToolButton(g);
    browseErrorSoundButton->setObjectName(QStringLiteral("browseErrorSoundButton"));
    browseErrorSoundButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browseErrorSoundButton->setToolTip(QStringLiteral("Select Sound File"));
    browseErrorSoundButton->setAccessibleName(QStringLiteral("Select Sound File"));
    browseErrorSoundButton->setFocusPolicy(Qt::StrongFocus);
    delayLabel->setBuddy(delayEdit);
    transparencyLabel->setBuddy(transparencyEdit);
    errorSoundLabel->setBuddy(errorSoundEdit);

    // Laid out by the font in use, so that every text shows whole at any font size or
    // scale: the numeric fields as wide as their largest values need.
    const int numberWidth = delayEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16;
    delayEdit->setFixedWidth(numberWidth);
    transparencyEdit->setFixedWidth(numberWidth);
    transparencyUpDown->setFixedWidth(std::max(16, transparencyEdit->sizeHint().height() * 3 / 4));
    transparencyUpDown->setFixedHeight(transparencyEdit->sizeHint().height());
    errorSoundEdit->setMinimumWidth(errorSoundEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 30);

    auto *grid = new QGridLayout(optionsGroup);
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(delayEdit);
    delayRow->addWidget(msecLabel);
    delayRow->addStretch(1);
    auto *transparencyRow = new QHBoxLayout;
    transparencyRow->setSpacing(0);
    transparencyRow->addWidget(transparencyEdit);
    transparencyRow->addWidget(transparencyUpDown);
    transparencyRow->addStretch(1);
    auto *soundRow = new QHBoxLayout;
    soundRow->addWidget(errorSoundEdit, 1);
    soundRow->addWidget(browseErrorSoundButton);
    int row = 0;
    grid->addWidget(delayLabel, row, 0);
    grid->addLayout(delayRow, row++, 1);
    grid->addWidget(transparencyLabel, row, 0);
    grid->addLayout(transparencyRow, row++, 1);
    grid->addWidget(gradientBox, row, 0);
    grid->addWidget(gradientColourCombo, row++, 1, Qt::AlignLeft);
    for (QCheckBox *box : {stayOnTopBox, minimizeToTrayBox, confirmOnExitBox, directlyExecuteBox, resetTextModeBox,
                           autostartBox, playSoundBox})
        grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(errorSoundLabel, row, 0);
    grid->addLayout(soundRow, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(optionsGroup, 1);
    layout->addLayout(buttons);

    // Tab order: top to bottom, the buttons last.
    const QList<QWidget *> order = {delayEdit,           transparencyEdit,       transparencyUpDown, gradientBox,
                                    gradientColourCombo, stayOnTopBox,           minimizeToTrayBox,  confirmOnExitBox,
                                    directlyExecuteBox,  resetTextModeBox,       autostartBox,       playSoundBox,
                                    errorSoundEdit,      browseErrorSoundButton, saveButton,         cancelButton};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // A check box runs its handler whenever its state changes, also when the dialog
    // changes it itself, and not when it is set to the state it already has.
    connect(gradientBox, &QCheckBox::toggled, this, [this] { onGradientToggled(); });
    connect(playSoundBox, &QCheckBox::toggled, this, [this] { onPlaySoundToggled(); });
    connect(browseErrorSoundButton, &QToolButton::clicked, this, [this] { onBrowseErrorSoundClicked(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { onSaveClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, &TOptionsDialog::reject);

    BuildControls();
    layout->activate();
    setFixedSize(sizeHint().expandedTo(kLeastSize));
    delayEdit->setFocus();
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
