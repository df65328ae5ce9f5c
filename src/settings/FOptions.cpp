#include "FOptions.h"

#include "CommonPath.h"
#include "base/AppTitle.h"
#include "base/DataDir.h"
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
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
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
    : QWidget(parent), FAssociate(associate), FMin(min), FMax(max), FPosition(min)
{
    setFocusPolicy(Qt::StrongFocus);
    btUp = new QToolButton(this);
    btUp->setObjectName(QStringLiteral("btUp"));
    btUp->setArrowType(Qt::UpArrow);
    btUp->setFocusPolicy(Qt::NoFocus);
    btUp->setAutoRepeat(true);
    btDown = new QToolButton(this);
    btDown->setObjectName(QStringLiteral("btDown"));
    btDown->setArrowType(Qt::DownArrow);
    btDown->setFocusPolicy(Qt::NoFocus);
    btDown->setAutoRepeat(true);
    connect(btUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(btDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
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
    btUp->setGeometry(0, 0, width(), half);
    btDown->setGeometry(0, half, width(), height() - half);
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

TFrmOptions::TFrmOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmOptions"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(428, 378);

    btSave = new QPushButton(QStringLiteral("Save"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setGeometry(257, 345, 75, 25);
    btSave->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(345, 345, 75, 25);
    btCancel->setAutoDefault(false);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 412, 321);
    QWidget *g = GroupBox1;

    Label1 = label(g, "Label1", "Recognition Delay", 16, 24, 87, 13);
    txtDelay = new QLineEdit(g);
    txtDelay->setObjectName(QStringLiteral("txtDelay"));
    txtDelay->setGeometry(137, 26, 57, 21);
    Label3 = label(g, "Label3", "msec", 200, 24, 25, 13);
    Label2 = label(g, "Label2", "Transparency %", 16, 56, 76, 13);
    txtTransparency = new QLineEdit(QStringLiteral("10"), g);
    txtTransparency->setObjectName(QStringLiteral("txtTransparency"));
    txtTransparency->setGeometry(137, 53, 57, 21);
    udTransparancy = new TUpDown(txtTransparency, 1, 90, g);
    udTransparancy->setObjectName(QStringLiteral("udTransparancy"));
    udTransparancy->setGeometry(193, 53, 16, 21);
    udTransparancy->SetPosition(10);
    cbEnableGradient = checkBox(g, "cbEnableGradient", "Enable Gradient Window Color", 16, 87, 177, 17);
    cbxGradientColors = new QComboBox(g);
    cbxGradientColors->setObjectName(QStringLiteral("cbxGradientColors"));
    cbxGradientColors->setGeometry(193, 85, 145, 21);
    cbxGradientColors->setEditable(false);
    cbStayOnTop = checkBox(g, "cbStayOnTop", "Stay On Top of All Window", 16, 115, 353, 17);
    cbMinimizeToTray = checkBox(g, "cbMinimizeToTray", "Minimize to Tray On Close", 16, 139, 353, 17);
    cbConfirmOnExit = checkBox(g, "cbConfirmOnExit", "Confirm on Exit", 16, 163, 358, 17);
    cbDirectlyExecute =
        checkBox(g, "cbDirectlyExecute", "Directly execute command if not in Shortcut List", 16, 187, 353, 17);
    cbResetTIPAutomatically = checkBox(g, "cbResetTIPAutomatically",
                                       "Automatically reset Tablet PC Input Panel mode after a command", 16, 210, 353, 17);
    // The entry makes the desktop session start the program when the user logs in.
    cbStartWithWindows = checkBox(g, "cbStartWithWindows", "Start With Desktop Session", 16, 235, 353, 17);
    cbPlaySound = checkBox(g, "cbPlaySound", "Play sound on Command Completion", 16, 259, 353, 17);
    Label5 = label(g, "Label5", "Error Sound", 16, 290, 56, 13);
    txtErrorWavFile = new QLineEdit(QString::fromLatin1(kDefaultErrorWave), g);
    txtErrorWavFile->setObjectName(QStringLiteral("txtErrorWavFile"));
    txtErrorWavFile->setGeometry(98, 286, 247, 21);
    txtErrorWavFile->setReadOnly(true);
    btSelectErrorWav = new QToolButton(g);
    btSelectErrorWav->setObjectName(QStringLiteral("btSelectErrorWav"));
    btSelectErrorWav->setGeometry(342, 284, 27, 25);
    btSelectErrorWav->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btSelectErrorWav->setToolTip(QStringLiteral("Select Sound File"));
    btSelectErrorWav->setAccessibleName(QStringLiteral("Select Sound File"));
    btSelectErrorWav->setFocusPolicy(Qt::StrongFocus);

    // Tab order: the two buttons, then the group box's controls by their tab numbers.
    const QList<QWidget *> order = {btSave,           btCancel,         txtDelay,          txtTransparency,
                                    cbEnableGradient, cbStayOnTop,      udTransparancy,    cbPlaySound,
                                    cbMinimizeToTray, cbConfirmOnExit,  cbDirectlyExecute, cbStartWithWindows,
                                    txtErrorWavFile,  btSelectErrorWav, cbResetTIPAutomatically, cbxGradientColors};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // A check box runs its handler whenever its state changes, also when the dialog
    // changes it itself, and not when it is set to the state it already has.
    connect(cbEnableGradient, &QCheckBox::toggled, this, [this] { cbEnableGradientClick(); });
    connect(cbPlaySound, &QCheckBox::toggled, this, [this] { cbPlaySoundClick(); });
    connect(btSelectErrorWav, &QToolButton::clicked, this, [this] { btSelectErrorWavClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btCancel, &QPushButton::clicked, this, &TFrmOptions::reject);

    FormCreate();
    btSave->setFocus();
}

void TFrmOptions::FormCreate()
{
    cbxGradientColors->clear();
    const TGradientValueList &colours = GradientValues();
    for (int i = 0; i < colours.Count(); ++i) cbxGradientColors->addItem(QString::fromStdString(colours.GetItem(i)->Name));
    TOptions options;
    LoadOptions(options);
    ShowOptions(options);
    if (IsAutoStartEnabled(kAutoStartName)) cbStartWithWindows->setChecked(true);
    setWindowTitle(QString::fromLatin1(kOptionsCaption));
}

void TFrmOptions::ShowOptions(const TOptions &o)
{
    cbEnableGradient->setChecked(o.EnableGradient);
    cbxGradientColors->setCurrentIndex(o.GradientNumber >= 0 && o.GradientNumber < cbxGradientColors->count()
                                           ? o.GradientNumber
                                           : -1);
    txtDelay->setText(QString::number(o.Delay));
    // The up-down holds 1 to 90: a stored 0 (which the file allows) shows, and is saved
    // back, as 1.
    udTransparancy->SetPosition(static_cast<std::int16_t>(o.Transparency & 0xFFFF));
    cbStayOnTop->setChecked(o.StayOnTop);
    cbPlaySound->setChecked(o.PlaySound);
    cbMinimizeToTray->setChecked(o.MinimizeToTray);
    cbConfirmOnExit->setChecked(o.ConfirmOnExit);
    cbDirectlyExecute->setChecked(o.DirectlyExecute);
    cbResetTIPAutomatically->setChecked(o.ResetTwipAfterCommand);
    txtErrorWavFile->setText(QString::fromStdString(o.ErrorWaveFile));
    cbPlaySoundClick();
}

void TFrmOptions::cbEnableGradientClick() { cbxGradientColors->setEnabled(cbEnableGradient->isChecked()); }

void TFrmOptions::cbPlaySoundClick()
{
    const bool on = cbPlaySound->isChecked();
    txtErrorWavFile->setEnabled(on);
    btSelectErrorWav->setEnabled(on);
}

void TFrmOptions::btSelectErrorWavClick()
{
    QFileDialog OpenDialog1(this, QStringLiteral("Select Sound File"));
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenDialog1.setNameFilters({QStringLiteral("Wav File (*.wav)")});
    OpenDialog1.setDefaultSuffix(QStringLiteral("wav"));
    OpenDialog1.selectFile(txtErrorWavFile->text());
    if (OpenDialog1.exec() != QDialog::Accepted) return;
    const QStringList chosen = OpenDialog1.selectedFiles();
    if (!chosen.isEmpty()) txtErrorWavFile->setText(chosen.first());
}

void TFrmOptions::ShowMessage(const char *text, QWidget *focus)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), MessageText(text), QMessageBox::Ok, this);
    box.exec();
    if (focus) focus->setFocus();
}

bool TFrmOptions::ValidateInput()
{
    auto acceptable = [](const QLineEdit *edit, int min, int max) {
        const std::string text = Trim(edit->text().toStdString());
        if (text.empty() || !IsIntegerText(text)) return false;
        const std::int32_t value = integerValue(edit->text());
        return value >= min && value <= max;
    };
    if (!acceptable(txtDelay, 100, 50000)) {
        ShowMessage(kInvalidDelayMessage, txtDelay);
        return false;
    }
    if (!acceptable(txtTransparency, 1, 90)) {
        ShowMessage(kInvalidTransparencyMessage, txtTransparency);
        return false;
    }
    return true;
}

void TFrmOptions::ReadOptions(TOptions &o) const
{
    o.EnableGradient = cbEnableGradient->isChecked();
    o.GradientNumber = cbxGradientColors->currentIndex();
    o.Delay = integerValue(txtDelay->text());
    o.Transparency = static_cast<std::int16_t>(udTransparancy->Position());
    o.StayOnTop = cbStayOnTop->isChecked();
    o.PlaySound = cbPlaySound->isChecked();
    o.MinimizeToTray = cbMinimizeToTray->isChecked();
    o.ConfirmOnExit = cbConfirmOnExit->isChecked();
    o.DirectlyExecute = cbDirectlyExecute->isChecked();
    o.ResetTwipAfterCommand = cbResetTIPAutomatically->isChecked();
    o.ErrorWaveFile = txtErrorWavFile->text().toStdString();
}

void TFrmOptions::btSaveClick()
{
    if (!ValidateInput()) return;
    TOptions options;
    LoadOptions(options);
    ReadOptions(options);
    const std::string file = OptionsFilePath();
    std::string error;
    if (!SaveOptions(options, file, &error)) {
        // Nothing was written; the dialog stays open so that nothing the user chose is lost.
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle),
                        MessageText(std::string(kOptionsNotSavedMessage) + "\r" + file +
                                    (error.empty() ? "" : "\r" + error)),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    try {
        SetAutoStart(kAutoStartName, QvExecutablePath(), cbStartWithWindows->isChecked());
    } catch (const std::exception &e) {
        // The entry itself could not be written or removed: Options.ini is saved, the
        // dialog stays open.
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kAppTitle), MessageText(e.what()),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    done(mrOk);
}

void TFrmOptions::reject() { done(mrCancel); }

void TFrmOptions::showEvent(QShowEvent *event)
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
    TFrmOptions dialog(parent);
    dialog.ShowOptions(options);
    const int result = dialog.exec();
    if (result == mrOk) {
        dialog.ReadOptions(options);
        SaveOptions(options);
    }
    LoadOptions(options);
    return result;
}
