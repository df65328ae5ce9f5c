#include "settings/WindowPlacementStore.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QWidget>

namespace {
struct WindowPlacementStoreTest : ::testing::Test {
    TempDir tmp;
    QWidget form;
    QCheckBox *box = new QCheckBox(&form);
    TWindowPlacementStore settings{&form};
    void SetUp() override
    {
        form.setObjectName("FrmMainForm");
        box->setObjectName("cbOption");
        settings.IniFile = tmp.str() + "/Options.ini";
        settings.StoredProps = {"Left", "Top", "Width", "Height"};
    }
};
} // namespace

TEST_F(WindowPlacementStoreTest, PlacementRoundTripLeavesOtherSectionsAlone)
{
    tmp.write("Options.ini", "[Options]\nDelay=500\n[FrmMainForm]\nLeft=1\nStale=9\n");
    form.setGeometry(40, 50, 300, 200);
    settings.StoredProps.push_back("  ");           // blank entries are skipped
    settings.StoredProps.push_back("nobody.Width"); // so are names of missing widgets
    settings.SaveSettings();
    EXPECT_EQ(ReadFileText(settings.IniFile),
              "[Options]\nDelay=500\n[FrmMainForm]\nLeft=40\nTop=50\nWidth=300\nHeight=200\n");

    QWidget other;
    other.setObjectName("FrmMainForm");
    TWindowPlacementStore load(&other);
    load.IniFile = settings.IniFile;
    load.StoredProps = {"Left", "Top", "Width", "Height"};
    load.LoadSettings();
    EXPECT_EQ(other.frameGeometry(), QRect(40, 50, 300, 200));
}

TEST_F(WindowPlacementStoreTest, LoadAppliesTheListedNamesOnlyAndSaneValuesOnly)
{
    form.setGeometry(0, 0, 100, 100);
    settings.StoredProps = {"Left", "Top", "Width", "Height", "cbOption.checked"};
    // Names compare without regard to case; keys that are not listed are never applied,
    // however they are spelled (a damaged or planted file cannot set any property).
    tmp.write("Options.ini", "[FrmMainForm]\nwidth=0x100\nHeight=abc\nTop=\ncbOption.checked=true\n"
                             "enabled=false\nwindowOpacity=0.1\ncbOption.text=planted\n");
    settings.LoadSettings();
    EXPECT_EQ(form.width(), 256);
    EXPECT_EQ(form.height(), 100); // not a number: left as it was
    EXPECT_EQ(form.y(), 0);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    EXPECT_EQ(box->text(), "");

    // Values outside the X11 coordinate range are not taken.
    for (const char *line : {"Width=2147483647", "Width=32768", "Width=0", "Width=-5", "Left=-32769", "Left=99999"}) {
        form.setGeometry(0, 0, 100, 100);
        tmp.write("Options.ini", std::string("[FrmMainForm]\n") + line + "\n");
        settings.LoadSettings();
        EXPECT_EQ(form.frameGeometry(), QRect(0, 0, 100, 100)) << line;
    }
    tmp.write("Options.ini", "[FrmMainForm]\nWidth=32767\nLeft=-32768\n");
    settings.LoadSettings();
    EXPECT_EQ(form.width(), 32767);
    EXPECT_EQ(form.x(), -32768);

    // With nothing listed, nothing happens.
    form.setGeometry(0, 0, 256, 100);
    TWindowPlacementStore idle(&form);
    idle.IniFile = settings.IniFile;
    tmp.write("Options.ini", "[FrmMainForm]\nWidth=50\n");
    idle.LoadSettings();
    EXPECT_EQ(form.width(), 256);
    idle.SaveSettings();
    EXPECT_EQ(ReadFileText(settings.IniFile), "[FrmMainForm]\nWidth=50\n");
}

TEST_F(WindowPlacementStoreTest, SavesTheOuterGeometryTheOwnerGives)
{
    form.setGeometry(40, 50, 300, 200);
    settings.OuterGeometry = [] { return QRect(39, 30, 302, 225); }; // the frame the window knows of
    settings.SaveSettings();
    EXPECT_EQ(ReadFileText(settings.IniFile), "[FrmMainForm]\nLeft=39\nTop=30\nWidth=302\nHeight=225\n");
}
