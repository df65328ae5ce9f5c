#include "settings/NiceSettings.h"

#include "common/TempDir.h"
#include "platform/ini/Registry.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QWidget>

namespace {
struct NiceSettingsTest : ::testing::Test {
    TempDir tmp;
    QWidget form;
    QCheckBox *box = new QCheckBox(&form);
    TNiceSettings settings{&form};
    void SetUp() override
    {
        form.setObjectName("FrmMainForm");
        box->setObjectName("cbOption");
        settings.IniFile = tmp.str() + "/Options.ini";
        settings.StoredProps = {"Left", "Top", "Width", "Height"};
    }
};
} // namespace

TEST_F(NiceSettingsTest, PlacementRoundTripLeavesOtherSectionsAlone)
{
    tmp.write("Options.ini", "[Options]\nDelay=500\n[FrmMainForm]\nLeft=1\nStale=9\n");
    form.setGeometry(40, 50, 300, 200);
    settings.StoredProps.push_back("  ");     // blank entries are skipped
    settings.StoredProps.push_back("nobody.Width"); // so are names of missing widgets
    settings.SaveSettings();
    EXPECT_EQ(ReadFileText(settings.IniFile),
              "[Options]\nDelay=500\n[FrmMainForm]\nLeft=40\nTop=50\nWidth=300\nHeight=200\n");

    QWidget other;
    other.setObjectName("FrmMainForm");
    TNiceSettings load(&other);
    load.IniFile = settings.IniFile;
    load.StoredProps = {"Left"};
    load.LoadSettings();
    EXPECT_EQ(other.frameGeometry(), QRect(40, 50, 300, 200));
}

TEST_F(NiceSettingsTest, LoadAppliesEveryStoredName)
{
    form.setGeometry(0, 0, 100, 100);
    // Not listed in StoredProps, yet applied: a child's property and the owner's size.
    tmp.write("Options.ini", "[FrmMainForm]\nWidth=0x100\nHeight=abc\nTop=\ncbOption.checked=true\nnope.x=1\n");
    settings.LoadSettings();
    EXPECT_EQ(form.width(), 256);
    EXPECT_EQ(form.height(), 100); // not a number: left as it was
    EXPECT_EQ(form.y(), 0);
    EXPECT_TRUE(box->isChecked());

    // With nothing listed, nothing happens.
    TNiceSettings idle(&form);
    idle.IniFile = settings.IniFile;
    tmp.write("Options.ini", "[FrmMainForm]\nWidth=50\n");
    idle.LoadSettings();
    EXPECT_EQ(form.width(), 256);
    idle.SaveSettings();
    EXPECT_EQ(ReadFileText(settings.IniFile), "[FrmMainForm]\nWidth=50\n");
}

TEST_F(NiceSettingsTest, RegistryTarget)
{
    ScopedEnv env;
    env.set("XDG_CONFIG_HOME", tmp.str() + "/cfg");
    settings.StoreTarget = TStoreTarget::stRegistry;
    settings.RegKey = "Software\\Quorvane";
    settings.StoredProps = {"Left", "cbOption.checked"};
    form.move(77, 5);
    box->setChecked(true);
    settings.SaveSettings();
    EXPECT_EQ(TRegistryStore().ReadString("Software\\Quorvane\\FrmMainForm", "Left"), "77");

    form.move(0, 5);
    box->setChecked(false);
    settings.LoadSettings();
    EXPECT_EQ(form.x(), 77);
    EXPECT_TRUE(box->isChecked());
}
