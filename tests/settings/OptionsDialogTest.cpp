// The options dialog, offscreen, on a user of its own (temporary HOME and XDG folders).
#include "settings/OptionsDialog.h"

#include "base/InstalledData.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "platform/ini/IniFile.h"
#include "settings/UserDataFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct OptionsDialogTest : ::testing::Test {
    TempDir home;
    ScopedEnv env;
    void SetUp() override
    {
        env.set("HOME", home.str());
        env.set("XDG_CONFIG_HOME", home.str() + "/.config");
    }
    std::string optionsFile() const { return home.str() + "/.config/Quorvane/Options.ini"; }
    std::string autostartFile() const { return home.str() + "/.config/autostart/Quorvane.desktop"; }
    void writeOptions(const std::string &body) { home.write(".config/Quorvane/Options.ini", "[Options]\n" + body); }
};

constexpr const char *kDelayText = "Please enter a valid Delay\n[Delay Range 100 ms - 50000 ms(50 secs)] ";
constexpr const char *kTransparencyText = "Please enter a valid Transparancy\n[Range 1 - 90] ";

TEST(IsIntegerText, TheOptionsIntegerSyntax)
{
    const struct {
        const char *text;
        bool integer;
    } cases[] = {
        {"1000", true},  {"  1000 ", true}, {"-5", true},    {"+5", true},          {"0x3E8", true},
        {"0X3e8", true}, {"$3E8", true},    {"x3E8", true},  {"-2147483648", true}, {"2147483648", false},
        {"12a", false},  {"", false},       {"   ", false},  {"1.5", false},        {"0x", false},
        {"$", false},    {"1 000", false},  {"0x3G", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsIntegerText(c.text), c.integer) << '"' << c.text << '"';
}

TEST_F(OptionsDialogTest, FrameControlsAndTabOrder)
{
    TOptionsDialog d;
    EXPECT_EQ(d.windowTitle(), "Quorvane Deza - Options");
    EXPECT_GE(d.width(), 428);
    EXPECT_GE(d.height(), 378);
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "a dialog of fixed size";
    EXPECT_TRUE(d.saveButton->isDefault());
    EXPECT_EQ(d.focusWidget(), d.delayEdit) << "the focus starts on the first field";
    EXPECT_EQ(d.autostartBox->text(), "Start With Desktop Session");
    EXPECT_EQ(d.resetTextModeBox->text(), "Automatically reset Tablet PC Input Panel mode after a command");
    EXPECT_TRUE(d.errorSoundEdit->isReadOnly());
    ASSERT_EQ(d.gradientColourCombo->count(), 8);
    EXPECT_EQ(d.gradientColourCombo->itemText(0), "Golden Yellow");
    EXPECT_EQ(d.gradientColourCombo->itemText(7), "Light Red");
    EXPECT_EQ(d.transparencyUpDown->Min(), 1);
    EXPECT_EQ(d.transparencyUpDown->Max(), 90);

    // Tab walks the fields top to bottom, then the buttons, and comes round to the first.
    const QList<QWidget *> want = {d.delayEdit,
                                   d.transparencyEdit,
                                   d.transparencyUpDown,
                                   d.gradientBox,
                                   d.gradientColourCombo,
                                   d.stayOnTopBox,
                                   d.minimizeToTrayBox,
                                   d.confirmOnExitBox,
                                   d.directlyExecuteBox,
                                   d.resetTextModeBox,
                                   d.autostartBox,
                                   d.playSoundBox,
                                   d.errorSoundEdit,
                                   d.browseErrorSoundButton,
                                   d.saveButton,
                                   d.cancelButton,
                                   d.delayEdit};
    for (int i = 1; i + 1 < want.size(); ++i)
        EXPECT_LT(want[i - 1]->mapTo(&d, QPoint(0, 0)).y(), want[i]->mapTo(&d, QPoint(0, want[i]->height())).y())
            << "top to bottom: " << want[i]->objectName().toStdString();
    auto nextTabStop = [](QWidget *w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    for (int i = 1; i < want.size(); ++i)
        EXPECT_EQ(nextTabStop(want[i - 1]), want[i]) << want[i - 1]->objectName().toStdString();

    // The up-down steps within its range and writes into the edit.
    d.transparencyEdit->setText(QStringLiteral("89"));
    d.transparencyUpDown->upButton->click();
    d.transparencyUpDown->upButton->click();
    EXPECT_EQ(d.transparencyEdit->text(), "90");
    d.transparencyEdit->setText(QStringLiteral("2"));
    d.transparencyUpDown->StepBy(-5);
    EXPECT_EQ(d.transparencyEdit->text(), "1");
}

TEST_F(OptionsDialogTest, EveryTextShowsWholeWithTheDesktopsFontAtOneAndTwiceItsSize)
{
    const QFont saved = QApplication::font();
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "font x" << scale);
        QFont f = saved;
        f.setPointSizeF(saved.pointSizeF() * scale);
        QApplication::setFont(f);
        TOptionsDialog d;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_GE(d.width(), 428);
        EXPECT_GE(d.height(), 378);
        // Each text's widget is at least as large as the text needs, and wholly inside
        // the dialog and its group.
        const QList<QWidget *> texts = {
            d.delayLabel,        d.msecLabel,        d.transparencyLabel,  d.gradientBox,      d.stayOnTopBox,
            d.minimizeToTrayBox, d.confirmOnExitBox, d.directlyExecuteBox, d.resetTextModeBox, d.autostartBox,
            d.playSoundBox,      d.errorSoundLabel,  d.saveButton,         d.cancelButton,     d.gradientColourCombo};
        for (QWidget *w : texts) {
            const std::string name = w->objectName().toStdString();
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
            if (w->parentWidget() == d.optionsGroup) {
                EXPECT_TRUE(d.optionsGroup->contentsRect().contains(w->geometry())) << name;
            }
            EXPECT_TRUE(d.rect().contains(QRect(w->mapTo(&d, QPoint(0, 0)), w->size()))) << name;
            // No two texts overlap.
            for (QWidget *other : texts)
                if (other != w && other->parentWidget() == w->parentWidget()) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << name << " and " << other->objectName().toStdString();
                }
        }
        // The widest check box's text is not cut at the dialog's edge.
        const QFontMetrics fm(d.resetTextModeBox->font());
        EXPECT_GE(d.resetTextModeBox->width(), fm.horizontalAdvance(d.resetTextModeBox->text()));
        // The numeric fields hold their largest values.
        for (QLineEdit *edit : {d.delayEdit, d.transparencyEdit})
            EXPECT_GE(edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right(),
                      edit->fontMetrics().horizontalAdvance("50000"));
    }
    QApplication::setFont(saved);
}

TEST_F(OptionsDialogTest, ValidateInputShowsTheFirstBadFieldAndFocusesIt)
{
    const struct {
        const char *delay;
        const char *transparency;
        const char *message; // null: accepted
        bool focusDelay;
    } cases[] = {
        {"99", "10", kDelayText, true},
        {"50001", "10", kDelayText, true},
        {"", "10", kDelayText, true},
        {"   ", "10", kDelayText, true},
        {"12a", "10", kDelayText, true},
        {"100", "10", nullptr, false},
        {"50000", "10", nullptr, false},
        {" 1000 ", "10", nullptr, false},
        {"0x3E8", "$5A", nullptr, false},
        {"1000", "0", kTransparencyText, false},
        {"1000", "91", kTransparencyText, false},
        {"1000", "", kTransparencyText, false},
        {"1000", "1", nullptr, false},
        {"1000", "90", nullptr, false},
        {"99", "91", kDelayText, true}, // both wrong: only the delay's message
    };
    for (const auto &c : cases) {
        TOptionsDialog d;
        d.delayEdit->setText(QString::fromLatin1(c.delay));
        d.transparencyEdit->setText(QString::fromLatin1(c.transparency));
        ModalScript script;
        std::string title;
        if (c.message) script.Box(QMessageBox::Ok, nullptr, &title);
        EXPECT_EQ(d.ValidateInput(), c.message == nullptr) << c.delay << " / " << c.transparency;
        EXPECT_TRUE(script.Done());
        EXPECT_TRUE(script.Unexpected.empty()) << script.Unexpected.front();
        if (!c.message) continue;
        ASSERT_EQ(script.Texts.size(), 1u);
        EXPECT_EQ(script.Texts[0], c.message);
        EXPECT_EQ(title, "Quorvane Deza");
        EXPECT_EQ(d.focusWidget(), c.focusDelay ? static_cast<QWidget *>(d.delayEdit) : d.transparencyEdit)
            << c.delay << " / " << c.transparency;
    }
    // Accepted values are read back as numbers.
    TOptionsDialog d;
    d.delayEdit->setText(QStringLiteral(" 0x3E8 "));
    d.transparencyEdit->setText(QStringLiteral("$5A"));
    ASSERT_TRUE(d.ValidateInput());
    TOptions o;
    d.ReadOptions(o);
    EXPECT_EQ(o.Delay, 1000);
    EXPECT_EQ(o.Transparency, 90);
}

TEST_F(OptionsDialogTest, ShowAndReadRoundTripAndTheEnabledStates)
{
    const std::string wave = home.write("sounds/beep.wav", "RIFF");
    TOptions in;
    in.EnableGradient = true;
    in.GradientNumber = 5;
    in.Delay = 2500;
    in.Transparency = 42;
    in.StayOnTop = false;
    in.PlaySound = true;
    in.MinimizeToTray = false;
    in.ConfirmOnExit = true;
    in.DirectlyExecute = false;
    in.ResetTwipAfterCommand = true;
    in.ErrorWaveFile = wave;
    TOptionsDialog d;
    d.ShowOptions(in);
    EXPECT_EQ(d.delayEdit->text(), "2500");
    EXPECT_EQ(d.transparencyEdit->text(), "42");
    EXPECT_EQ(d.gradientColourCombo->currentText(), "Light Violet");
    TOptions out;
    d.ReadOptions(out);
    EXPECT_EQ(out.EnableGradient, in.EnableGradient);
    EXPECT_EQ(out.GradientNumber, in.GradientNumber);
    EXPECT_EQ(out.Delay, in.Delay);
    EXPECT_EQ(out.Transparency, in.Transparency);
    EXPECT_EQ(out.StayOnTop, in.StayOnTop);
    EXPECT_EQ(out.PlaySound, in.PlaySound);
    EXPECT_EQ(out.MinimizeToTray, in.MinimizeToTray);
    EXPECT_EQ(out.ConfirmOnExit, in.ConfirmOnExit);
    EXPECT_EQ(out.DirectlyExecute, in.DirectlyExecute);
    EXPECT_EQ(out.ResetTwipAfterCommand, in.ResetTwipAfterCommand);
    EXPECT_EQ(out.ErrorWaveFile, in.ErrorWaveFile);

    // Switching the boxes runs their handlers.
    EXPECT_TRUE(d.errorSoundEdit->isEnabled());
    d.playSoundBox->setChecked(false);
    EXPECT_FALSE(d.errorSoundEdit->isEnabled());
    EXPECT_FALSE(d.browseErrorSoundButton->isEnabled());
    d.gradientBox->setChecked(false);
    EXPECT_FALSE(d.gradientColourCombo->isEnabled());
}

TEST_F(OptionsDialogTest, OpensFromTheFileWithItsQuirksAndMends)
{
    // The gradient box starts unchecked, so with EnableGradient off no handler runs and the
    // colour list stays enabled until the box is first toggled.
    writeOptions("EnableGradient=0\nPlaySound=0\nGradientNumber=-1\nTransparency=0\nDelay=300\n");
    TOptionsDialog d;
    EXPECT_FALSE(d.gradientBox->isChecked());
    EXPECT_TRUE(d.gradientColourCombo->isEnabled());
    d.gradientBox->setChecked(true);
    d.gradientBox->setChecked(false);
    EXPECT_FALSE(d.gradientColourCombo->isEnabled());
    // PlaySound off: the sound field and its button open disabled.
    EXPECT_FALSE(d.playSoundBox->isChecked());
    EXPECT_FALSE(d.errorSoundEdit->isEnabled());
    EXPECT_FALSE(d.browseErrorSoundButton->isEnabled());
    // No colour for -1; a stored transparency of 0 shows as 1, so Save keeps it in range.
    EXPECT_EQ(d.gradientColourCombo->currentIndex(), -1);
    EXPECT_EQ(d.transparencyEdit->text(), "1");
    EXPECT_EQ(d.delayEdit->text(), "300");

    ModalScript script;
    d.onSaveClicked();
    EXPECT_EQ(d.result(), mrOk);
    const TIniFile ini(optionsFile());
    EXPECT_EQ(ini.ReadString("Options", "GradientNumber", ""), "-1");
    EXPECT_EQ(ini.ReadString("Options", "Transparency", ""), "1");
    EXPECT_EQ(ini.ReadString("Options", "Delay", ""), "300");
    EXPECT_EQ(ini.ReadString("Options", "EnableGradient", ""), "0");
    EXPECT_TRUE(script.Unexpected.empty());
}

TEST_F(OptionsDialogTest, SaveWritesTheFileAndTheAutostartEntryEveryTime)
{
    // An entry pointing elsewhere: Save with the box unchecked removes it.
    home.write(".config/autostart/Quorvane.desktop", "[Desktop Entry]\nType=Application\nExec=/elsewhere/quorvane\n");
    writeOptions("Delay=700\n");
    {
        TOptionsDialog d;
        ASSERT_TRUE(d.autostartBox->isChecked());
        d.autostartBox->setChecked(false);
        d.delayEdit->setText(QStringLiteral("4000"));
        d.onSaveClicked();
        EXPECT_EQ(d.result(), mrOk);
    }
    EXPECT_FALSE(fs::exists(autostartFile()));
    TOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.Delay, 4000);
    // The other section of the file is kept.
    home.write(".config/Quorvane/Options.ini",
               ReadFileText(optionsFile()) + "[FrmMainForm]\nLeft=10\nTop=20\nWidth=430\nHeight=156\n");

    // Checked: written with this program's path.
    {
        TOptionsDialog d;
        EXPECT_FALSE(d.autostartBox->isChecked());
        d.autostartBox->setChecked(true);
        d.onSaveClicked();
    }
    EXPECT_TRUE(IsAutoStartEnabled("Quorvane"));
    EXPECT_NE(ReadFileText(autostartFile()).find("Exec=" + DesktopExecValue(QvExecutablePath())), std::string::npos);
    EXPECT_EQ(TIniFile(optionsFile()).ReadString("FrmMainForm", "Width", ""), "430");

    // Checked and unchanged: the entry is rewritten with the current path all the same.
    home.write(".config/autostart/Quorvane.desktop", "[Desktop Entry]\nType=Application\nExec=/old/path\n");
    {
        TOptionsDialog d;
        d.onSaveClicked();
    }
    EXPECT_NE(ReadFileText(autostartFile()).find(DesktopExecValue(QvExecutablePath())), std::string::npos);
}

TEST_F(OptionsDialogTest, BadInputAndCancelWriteNothing)
{
    home.write(".config/autostart/Quorvane.desktop", "[Desktop Entry]\nType=Application\nExec=/elsewhere/quorvane\n");
    const std::string entry = ReadFileText(autostartFile());
    {
        TOptionsDialog d;
        d.delayEdit->setText(QStringLiteral("5"));
        d.autostartBox->setChecked(false);
        ModalScript script;
        script.Box(QMessageBox::Ok);
        d.onSaveClicked();
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(d.result(), mrNone); // still open
    }
    EXPECT_FALSE(fs::exists(optionsFile()));
    {
        TOptionsDialog d;
        d.autostartBox->setChecked(false);
        ModalScript script;
        script.Then<TOptionsDialog>([](TOptionsDialog &dialog) { dialog.cancelButton->click(); });
        EXPECT_EQ(d.exec(), mrCancel);
    }
    {
        TOptionsDialog d;
        ModalScript script;
        script.Then<TOptionsDialog>([](TOptionsDialog &dialog) { dialog.close(); }); // the close box
        EXPECT_EQ(d.exec(), mrCancel);
    }
    EXPECT_FALSE(fs::exists(optionsFile()));
    EXPECT_EQ(ReadFileText(autostartFile()), entry);
}

TEST_F(OptionsDialogTest, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen)
{
    // The data folder's Quorvane entry is a file: Options.ini cannot be created there.
    home.write(".config/Quorvane", "not a folder");
    TOptionsDialog d;
    ModalScript script;
    script.Box(QMessageBox::Ok);
    d.onSaveClicked();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(script.Texts[0].rfind("Unable to save the options file.\n", 0), 0u) << script.Texts[0];
    // The file, then why (the system's words for it).
    const auto lines = QString::fromStdString(script.Texts[0]).split('\n');
    ASSERT_EQ(lines.size(), 3) << script.Texts[0];
    EXPECT_TRUE(lines[1].endsWith("Options.ini")) << script.Texts[0];
    EXPECT_FALSE(lines[2].trimmed().isEmpty());
    EXPECT_EQ(d.result(), mrNone);
    EXPECT_FALSE(fs::exists(autostartFile()));
}

TEST_F(OptionsDialogTest, TheSoundFileIsChosenInAFileDialog)
{
    const std::string wave = home.write("sounds/ding.wav", "RIFF");
    TOptionsDialog d;
    ModalScript script;
    std::string title;
    QStringList filters;
    QString suffix;
    script.File(wave, &title, &filters, &suffix);
    d.onBrowseErrorSoundClicked();
    EXPECT_EQ(title, "Select Sound File");
    EXPECT_EQ(filters, QStringList{"Wav File (*.wav)"});
    EXPECT_EQ(suffix, "wav");
    for (const auto &u : script.Unexpected) ADD_FAILURE() << u;
    EXPECT_EQ(d.errorSoundEdit->text().toStdString(), wave);
    // Cancelling leaves the field as it was.
    script.File("");
    d.onBrowseErrorSoundClicked();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(d.errorSoundEdit->text().toStdString(), wave);
}

TEST_F(OptionsDialogTest, TheEditorsProtocolSavesOnlyOnSave)
{
    writeOptions("Delay=700\n");
    ModalScript script;
    script.Then<TOptionsDialog>([](TOptionsDialog &d) {
        d.delayEdit->setText(QStringLiteral("800"));
        d.cancelButton->click();
    });
    EXPECT_EQ(RunOptionsDialog(), mrCancel);
    TOptions o;
    LoadOptions(o);
    EXPECT_EQ(o.Delay, 700);
    script.Then<TOptionsDialog>([](TOptionsDialog &d) {
        d.delayEdit->setText(QStringLiteral("800"));
        d.saveButton->click();
    });
    EXPECT_EQ(RunOptionsDialog(), mrOk);
    LoadOptions(o);
    EXPECT_EQ(o.Delay, 800);
    EXPECT_TRUE(script.Done());
}

} // namespace
