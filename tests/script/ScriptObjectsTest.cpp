// The shared automation objects (Dictionary, RegExp, FileSystemObject, WScript) in both
// engines, and faults inside an engine that must end as script errors.
#include "script/ScriptObjects.h"
#include "ScriptDoubles.h"
#include "common/ModalScript.h"
#include "common/TempDir.h"
#include "script/AppObject.h"
#include "script/ScriptRunner.h"
#include "script/ScriptSite.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

#include <signal.h>

namespace {

struct SiteRun {
    HostDoubles host;
    std::vector<QString> errors;
    int exitCode = -1;
    QStringList arguments = {"first", "second arg"};
    void operator()(const QString &language, const QString &code, TDispatchRef extra = nullptr)
    {
        TScriptSite site;
        site.ScriptLanguage = language;
        site.Host = host.services();
        site.Host.ScriptPath = "/home/u/jobs/nightly.vbs";
        site.Host.Arguments = arguments;
        site.Host.ExitCode = &exitCode;
        site.OnError = [this](TScriptSite &, int line, int, const QString &, const QString &d) {
            errors.push_back(QStringLiteral("%1: %2").arg(line).arg(d));
        };
        site.AddNamedObject("App", std::make_shared<TAppObject>(site.Host, "/bin/quorvane-test"));
        if (extra) site.AddNamedObject("Boom", extra);
        site.RunCode(code);
        // Stopping after the run (as a late watchdog would) reaches no engine that is gone.
        site.InterruptScript("late");
    }
};

TEST(ScriptObjectsTest, RegExpMatchesSubMatchesAndReplace)
{
    SiteRun run;
    run("VBScript",
        "Set re = New RegExp\nre.Pattern = \"(\\w+)@(\\w+)\\.com\"\nre.Global = True : re.IgnoreCase = True\n"
        "Set ms = re.Execute(\"Mail ann@site.com or BOB@corp.COM\")\n"
        "WScript.Echo ms.Count, ms(1).Value, ms(1).FirstIndex, ms(0).SubMatches(1), ms(1).Length\n"
        "For Each m In ms : s = s & m.SubMatches(0) & \";\" : Next\n"
        "WScript.Echo s & re.Test(\"none\") & \" \" & re.Replace(\"x@y.com and a@b.com\", \"$2:$1 [$&]\")\n"
        "re.Global = False\nWScript.Echo re.Replace(\"x@y.com a@b.com\", \"-\") & \" \" & TypeName(re)\n"
        "re.Pattern = \"^b\" : re.Multiline = True : WScript.Echo re.Test(\"a\" & vbLf & \"b\")");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown,
              (std::vector<QString>{"2 BOB@corp.COM 21 site 12", "ann;BOB;False y:x [x@y.com] and b:a [a@b.com]",
                                    "- a@b.com IRegExp2", "True"}));
}

TEST(ScriptObjectsTest, DictionaryKeepsOrderKeysAndObjects)
{
    SiteRun run;
    run("VBScript",
        "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"b\", 2 : d.Add \"a\", 1 : d(\"c\") = 3\n"
        "WScript.Echo d.Count & d.Exists(\"a\") & d.Item(\"b\") & Join(d.Keys, \",\") & Join(d.Items, \",\") & TypeName(d)\n"
        "d.Remove \"b\" : For Each k In d : s = s & k : Next : WScript.Echo s & d.Count\n"
        "x = d(\"new\") : WScript.Echo d.Exists(\"new\") & IsEmpty(x)\n"
        "d.Key(\"a\") = \"z\" : WScript.Echo Join(d.Keys, \",\")\n"
        "d.RemoveAll : WScript.Echo d.Count\n"
        "Set t = CreateObject(\"Scripting.Dictionary\") : t.CompareMode = vbTextCompare : t.Add \"Key\", d\n"
        "t.Add 1, \"one\" : WScript.Echo t.Exists(\"KEY\") & (t(\"key\") Is d) & t(1) & t.Exists(\"1\")");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown, (std::vector<QString>{"3True2b,a,c2,1,3Dictionary", "ac2", "TrueTrue", "z,c,new",
                                                             "0", "TrueTrueoneFalse"}));
}

TEST(ScriptObjectsTest, FileSystemObjectReadsWritesCopiesAndMoves)
{
    TempDir dir;
    SiteRun run;
    const QString code =
        "dir = \"" + QString::fromStdString(dir.str()) +
        "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\np = fso.BuildPath(dir, \"a.txt\")\n"
        "Set f = fso.CreateTextFile(p, True)\nf.WriteLine \"one\" : f.Write \"two\" : f.Close\n"
        "WScript.Echo fso.FileExists(p) & fso.GetFileName(p) & fso.GetExtensionName(p) & fso.GetBaseName(p) & "
        "(fso.GetParentFolderName(p) = dir) & fso.FolderExists(p)\n"
        "Set r = fso.OpenTextFile(p, 1)\nDo Until r.AtEndOfStream : s = s & \"[\" & r.ReadLine & \"]\" : Loop : r.Close\nWScript.Echo s\n"
        "Set ap = fso.OpenTextFile(p, 8) : ap.WriteLine \"\" : ap.Write \"three\" : ap.Close\n"
        "WScript.Echo fso.OpenTextFile(p).ReadAll\n"
        "fso.CreateFolder fso.BuildPath(dir, \"sub\")\nfso.CopyFile p, fso.BuildPath(dir, \"sub\\b.txt\")\n"
        "fso.MoveFile fso.BuildPath(dir, \"sub/b.txt\"), fso.BuildPath(dir, \"c.txt\")\n"
        "WScript.Echo fso.FolderExists(fso.BuildPath(dir, \"sub\")) & fso.FileExists(fso.BuildPath(dir, \"c.txt\")) & "
        "fso.GetFolder(dir).Files.Count & fso.GetFile(p).Size & fso.GetFolder(dir).SubFolders(0).Name & "
        "TypeName(fso.GetFile(p).DateLastModified) & (Abs(DateDiff(\"n\", fso.GetFile(p).DateLastModified, Now)) < 5)\n"
        "For Each fl In fso.GetFolder(dir).Files : n = n & fl.Name & \",\" : Next : WScript.Echo n\n"
        "fso.DeleteFile p\nWScript.Echo fso.FileExists(p) & fso.FolderExists(fso.GetSpecialFolder(2))\n"
        "On Error Resume Next\nSet x = fso.OpenTextFile(p)\nWScript.Echo Err.Number & \" \" & Err.Description\nErr.Clear\n"
        "fso.CreateFolder fso.BuildPath(dir, \"sub\")\nWScript.Echo Err.Number\nErr.Clear\n"
        "fso.CopyFile fso.BuildPath(dir, \"c.txt\"), fso.BuildPath(dir, \"c.txt\"), False\nWScript.Echo Err.Number\nErr.Clear\n"
        "Set rd = fso.OpenTextFile(fso.BuildPath(dir, \"c.txt\"))\nrd.Write \"x\"\nWScript.Echo Err.Number\nErr.Clear\n"
        "rd.ReadAll : rd.ReadLine\nWScript.Echo Err.Number";
    run("VBScript", code);
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(
        run.host.messages.Shown,
        (std::vector<QString>{"Truea.txttxtaTrueFalse", "[one][two]", "one\r\ntwo\r\nthree", "TrueTrue215subDateTrue",
                              "a.txt,c.txt,", "FalseTrue", "53 File not found", "58", "58", "54", "62"}));
    EXPECT_EQ(ReadFileText(dir.str() + "/c.txt"), "one\r\ntwo\r\nthree");
}

TEST(ScriptObjectsTest, FileSystemObjectWildcardsReachEveryMatchingFile)
{
    TempDir dir;
    for (const char *name : {"a.txt", "B.TXT", "c.log", ".hidden.txt", "sub1/x", "sub2/y", "keep/.k"})
        dir.write(name, "x");
    SiteRun run;
    run("VBScript",
        "dir = \"" + QString::fromStdString(dir.str()) +
            "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\n"
            "fso.CopyFile dir & \"/*.txt\", dir & \"/keep/\"\nfso.DeleteFile dir & \"/*.txt\"\n"
            "fso.MoveFile dir & \"/?.log\", dir & \"/keep\"\nfso.DeleteFolder dir & \"/sub*\"\n"
            "WScript.Echo fso.FileExists(dir & \"/keep/a.txt\") & fso.FileExists(dir & \"/keep/B.TXT\") & "
            "fso.FileExists(dir & \"/keep/c.log\") & fso.FileExists(dir & \"/a.txt\") & "
            "fso.FileExists(dir & \"/c.log\") & fso.FileExists(dir & \"/.hidden.txt\") & "
            "fso.GetFolder(dir).SubFolders.Count\n"
            "On Error Resume Next\nfso.DeleteFile dir & \"/*.none\" : WScript.Echo Err.Number : Err.Clear\n"
            "fso.DeleteFolder dir & \"/none*\" : WScript.Echo Err.Number : Err.Clear\n"
            "fso.CopyFile dir & \"/keep/*.txt\", dir & \"/missing/\" : WScript.Echo Err.Number : Err.Clear\n"
            "Set f = fso.OpenTextFile(dir & \"/nofolder/x.txt\") : WScript.Echo Err.Number & \" \" & Err.Description");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown,
              (std::vector<QString>{"TrueTrueTrueFalseFalseTrue1", "53", "76", "76", "76 Path not found"}));
}

TEST(ScriptObjectsTest, CopyingAFileOntoItselfOrDeletingALinkedFolderLosesNothing)
{
    TempDir dir;
    dir.write("a.txt", "keep");
    dir.write("target/inside.txt", "keep");
    const std::filesystem::path area = dir.path() / "area";
    std::filesystem::create_directories(area);
    for (const char *link : {"link1", "link2", "link3"})
        std::filesystem::create_directory_symlink(dir.path() / "target", area / link);
    SiteRun run;
    run("VBScript", "dir = \"" + QString::fromStdString(dir.str()) +
                        "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\nOn Error Resume Next\n"
                        "fso.CopyFile dir & \"/a.txt\", dir & \"/a.txt\" : WScript.Echo Err.Number : Err.Clear\n"
                        "fso.CopyFile dir & \"/*.txt\", dir & \"/\" : WScript.Echo Err.Number : Err.Clear\n"
                        "On Error GoTo 0\n"
                        // A link to a folder goes, not what is in the folder it links to.
                        "fso.DeleteFolder dir & \"/area/link1\"\nfso.DeleteFolder dir & \"/area/link2*\"\n"
                        "fso.GetFolder(dir & \"/area/link3\").Delete\n"
                        "WScript.Echo fso.GetFolder(dir & \"/area\").SubFolders.Count");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown, (std::vector<QString>{"70", "70", "0"}));
    EXPECT_EQ(ReadFileText(dir.str() + "/a.txt"), "keep");
    EXPECT_EQ(ReadFileText(dir.str() + "/target/inside.txt"), "keep");
}

TEST(ScriptObjectsTest, FilesAndFoldersCopyMoveAndDescribeThemselves)
{
    TempDir dir;
    dir.write("src/a.txt", "aaa");
    dir.write("src/deep/b.txt", "bb");
    dir.write("bom.txt", "\xEF\xBB\xBF"
                         "first\r\n");
    SiteRun run;
    run("VBScript",
        "dir = \"" + QString::fromStdString(dir.str()) +
            "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\nSet src = fso.GetFolder(dir & \"/src\")\n"
            "fso.CopyFolder dir & \"/src\", dir & \"/copy\"\nfso.CopyFolder dir & \"/src\", dir & \"/copy/\"\n"
            "WScript.Echo src.Size & fso.FileExists(dir & \"/copy/deep/b.txt\") & fso.FileExists(dir & \"/copy/src/a.txt\")\n"
            "Set f = fso.GetFile(dir & \"/src/a.txt\")\nf.Copy dir & \"/a2.txt\"\nf.Move dir & \"/m.txt\"\n"
            "WScript.Echo (f.Path = dir & \"/m.txt\") & fso.FileExists(dir & \"/src/a.txt\") & "
            "fso.OpenTextFile(dir & \"/a2.txt\").ReadAll\n"
            "fso.MoveFolder dir & \"/copy\", dir & \"/moved\"\n"
            "WScript.Echo fso.FolderExists(dir & \"/moved/src\") & fso.FolderExists(dir & \"/copy\") & TypeName(f.DateCreated) & "
            "(f.Attributes And 16) & (src.Attributes And 16)\n"
            "Set t = fso.GetFile(dir & \"/a2.txt\").OpenAsTextStream(8) : t.Write \"+\" : t.Close\n"
            "WScript.Echo fso.OpenTextFile(dir & \"/a2.txt\").ReadAll & (fso.OpenTextFile(dir & \"/bom.txt\").ReadLine = \"first\")\n"
            "On Error Resume Next\nfso.CopyFolder dir & \"/moved\", dir & \"/moved/inner\" : WScript.Echo Err.Number : Err.Clear\n"
            "fso.MoveFolder dir & \"/src\", dir & \"/moved\" : WScript.Echo Err.Number : Err.Clear\n"
            "f.Copy dir & \"/a2.txt\", False : WScript.Echo Err.Number");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown,
              (std::vector<QString>{"5TrueTrue", "TrueFalseaaa", "TrueFalseDate016", "aaa+True", "70", "58", "58"}));
}

TEST(ScriptObjectsTest, FolderCollectionsByNameAndTextStreamPositions)
{
    TempDir dir;
    dir.write("a.txt", "ab\ncd\r\nef");
    dir.write("sub/x", "x");
    SiteRun run;
    run("VBScript",
        "dir = \"" + QString::fromStdString(dir.str()) +
            "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\nSet top = fso.GetFolder(dir)\n"
            "WScript.Echo top.Files(\"a.txt\").Size & top.Files.Item(\"a.txt\").Name & top.SubFolders(\"sub\").Files.Count\n"
            "Set t = fso.OpenTextFile(dir & \"/a.txt\")\ns = t.Line & t.Column & t.Read(1) & t.Column & t.ReadLine & t.Line & "
            "t.Column & t.Read(4) & t.Line & t.Column\nWScript.Echo s\n"
            "Set w = fso.CreateTextFile(dir & \"/new.txt\")\nWScript.Echo fso.FileExists(dir & \"/new.txt\") & w.Line & w.Column\n"
            "w.WriteLine \"12\" : w.Write \"345\"\nWScript.Echo w.Line & w.Column\nw.Close\n"
            "WScript.Echo fso.OpenTextFile(dir & \"/new.txt\").ReadAll\n"
            "On Error Resume Next\nx = top.Files(\"none.txt\").Name : WScript.Echo Err.Number : Err.Clear\n"
            "x = top.SubFolders(\"none\").Name : WScript.Echo Err.Number");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown,
              (std::vector<QString>{"9a.txt1", "11a2b21cd\r\n31", "True11", "24", "12\r\n345", "53", "76"}));
}

TEST(ScriptObjectsTest, MessageBoxesAnswerTheirDefaultButtonAndPopupTimesOut)
{
    struct Case {
        int buttons;
        int answer;
    };
    for (const Case c :
         {Case{0, kAnswerOk}, Case{4, kAnswerYes}, Case{4 + 256, kAnswerNo}, Case{3 + 512, kAnswerCancel},
          Case{5 + 48, kAnswerRetry}, Case{2 + 768, kAnswerAbort}, Case{0 + 256, kAnswerOk}})
        EXPECT_EQ(MsgBoxDefaultAnswer(c.buttons), c.answer) << c.buttons;

    TQtScriptMessages boxes;
    ModalScript script;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
    script.Then<QMessageBox>([&](QMessageBox &box) {
        byDefault = box.standardButton(box.defaultButton());
        box.defaultButton()->click();
    });
    EXPECT_EQ(boxes.MsgBox("Delete?", 4 + 256, "t"), kAnswerNo);
    EXPECT_EQ(byDefault, QMessageBox::No);
    EXPECT_TRUE(script.Done());
    // Nobody answers: the box closes itself.
    EXPECT_EQ(boxes.Popup("Closing", 0, "t", 1), kAnswerTimedOut);

    SiteRun vb;
    vb.host.messages.Answer = kAnswerYes;
    vb("VBScript",
       "Set sh = CreateObject(\"WScript.Shell\")\nWScript.Echo sh.Popup(\"Go?\", 5, \"t\", vbYesNo) = vbYes\n"
       "r = sh.Popup(\"Note\")");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.PopupSeconds, (std::vector<int>{5, 0}));
    EXPECT_EQ(vb.host.messages.Shown, (std::vector<QString>{"Go?", "True", "Note"}));
}

TEST(ScriptObjectsTest, JScriptErrorsMadeWithANumberAndFailedCreations)
{
    SiteRun js;
    js("JScript",
       "try { throw new Error(42, 'custom'); } catch (e) { WScript.Echo(e.number, e.description, e.message); }\n"
       "var plain = new Error('plain'); WScript.Echo(plain.message, plain instanceof Error, Error('x').message);\n"
       "try { null.x; } catch (e) { WScript.Echo(e instanceof Error, e instanceof TypeError); }\n"
       "try { new ActiveXObject('No.Such'); } catch (e) { WScript.Echo(e.number & 0xFFFF, e.description); }");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown, (std::vector<QString>{"42 custom custom", "plain True x", "True True",
                                                            "429 Automation server can't create object"}));
}

TEST(ScriptObjectsTest, TheProgramsEventsAreHandledWhileAScriptSleeps)
{
    // A Script shortcut runs on the window's thread: its timers and paints go on while
    // the script waits in WScript.Sleep.
    QElapsedTimer clock;
    qint64 firedAt = -1;
    QTimer::singleShot(50, [&] { firedAt = clock.elapsed(); });
    clock.start();
    SiteRun run;
    run("VBScript", "WScript.Sleep 400");
    const qint64 ended = clock.elapsed();
    EXPECT_TRUE(run.errors.empty());
    EXPECT_GE(ended, 400);
    ASSERT_GE(firedAt, 0) << "the timer did not run during the sleep";
    EXPECT_LT(firedAt, ended);
}

TEST(ScriptObjectsTest, EveryObjectTellsItsTypeName)
{
    TempDir dir;
    dir.write("a.txt", "x");
    SiteRun run;
    run("VBScript",
        "dir = \"" + QString::fromStdString(dir.str()) +
            "\"\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\n"
            "Set re = CreateObject(\"VBScript.RegExp\") : re.Pattern = \"(a)b\"\n"
            "Set m = re.Execute(\"ab\")\n"
            "WScript.Echo TypeName(fso.GetFolder(dir)) & \" \" & TypeName(fso.GetFile(dir & \"/a.txt\")) & \" \" & "
            "TypeName(fso.GetFolder(dir).Files) & \" \" & TypeName(fso.GetFolder(dir).SubFolders) & \" \" & "
            "TypeName(fso.OpenTextFile(dir & \"/a.txt\")) & \" \" & TypeName(fso)\n"
            "WScript.Echo TypeName(WScript.CreateObject(\"Scripting.Dictionary\")) & \" \" & TypeName(re) & "
            "\" \" & TypeName(m) & \" \" & TypeName(m(0)) & \" \" & TypeName(m(0).SubMatches)");
    EXPECT_TRUE(run.errors.empty()) << run.errors.front().toStdString();
    EXPECT_EQ(run.host.messages.Shown,
              (std::vector<QString>{"Folder File Files Folders TextStream FileSystemObject",
                                    "Dictionary IRegExp2 IMatchCollection2 IMatch2 ISubMatches"}));
}

TEST(ScriptObjectsTest, WScriptInBothEngines)
{
    SiteRun vb;
    vb("VBScript", "WScript.Echo \"a\", 1\nWScript.Echo WScript.ScriptName & \"|\" & WScript.ScriptFullName & \"|\" & "
                   "WScript.Arguments.Count & \"|\" & WScript.Arguments(1) & \"|\" & WScript.Arguments.Item(0)\n"
                   "WScript.Sleep 1\nSet sh = WScript.CreateObject(\"WScript.Shell\")\nsh.Run \"gedit x\"\n"
                   "WScript.Quit 3\nWScript.Echo \"not here\"");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.exitCode, 3);
    EXPECT_EQ(vb.host.messages.Shown,
              (std::vector<QString>{"a 1", "nightly.vbs|/home/u/jobs/nightly.vbs|2|second arg|first"}));
    EXPECT_EQ(vb.host.shell.Calls, (std::vector<std::pair<std::string, std::string>>{{"gedit", "x"}}));

    SiteRun js;
    js("JScript",
       "WScript.Echo('a', 1);\n"
       "var d = new ActiveXObject('Scripting.Dictionary');\nd.Add('k', 5); d.Add('j', 6);\n"
       "var keys = new VBArray(d.Keys()).toArray();\n"
       "var re = new ActiveXObject('VBScript.RegExp'); re.Pattern = 'b+'; re.Global = true;\n"
       "WScript.Echo(d.Count, d.Item('j'), keys.join(','), re.Replace('abbcb', '-'), WScript.Arguments.Count(), "
       "WScript.Arguments(0), WScript.ScriptName);\n"
       "var s = ''; for (var e = new Enumerator(d); !e.atEnd(); e.moveNext()) s += e.item();\n"
       "var m = re.Execute('xbbyb'); WScript.Echo(s, m.Count, m.Item(1).FirstIndex, m.Item(0).Value);\n"
       "var inner = new ActiveXObject('Scripting.Dictionary'); d.Add('obj', inner); inner.Add('deep', 1);\n"
       "WScript.Echo(d.Item('obj').Exists('deep'));\n"
       "WScript.Quit(4);\nWScript.Echo('not here');");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.exitCode, 4);
    EXPECT_EQ(js.host.messages.Shown,
              (std::vector<QString>{"a 1", "2 6 k,j a-c- 2 first nightly.vbs", "kj 2 4 bb", "True"}));
}

TEST(ScriptObjectsTest, NamedAndUnnamedArgumentsAndTheNetwork)
{
    SiteRun vb;
    vb.arguments = {"/Mode:fast", "/tmp/in.txt", "/verbose", "plain", "/empty:"};
    vb("VBScript", "Set n = WScript.Arguments.Named : Set u = WScript.Arguments.Unnamed\n"
                   "WScript.Echo n.Count & u.Count & WScript.Arguments.Count & n.Exists(\"MODE\") & n(\"mode\") & "
                   "IsEmpty(n(\"verbose\")) & n.Exists(\"x\") & \"|\" & n.Item(\"empty\") & \"|\" & u(0) & u(1)\n"
                   "For Each k In n : s = s & k & \",\" : Next : WScript.Echo s\n"
                   "Set net = CreateObject(\"WScript.Network\")\n"
                   "WScript.Echo Len(net.UserName) > 0, net.ComputerName = net.UserDomain, TypeName(net)");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown, (std::vector<QString>{"325TruefastTrueFalse||/tmp/in.txtplain",
                                                            "Mode,verbose,empty,", "True True IWshNetwork2"}));
}

TEST(ScriptObjectsTest, JScriptObjectsAsTextAreTheirDefaultValue)
{
    TempDir dir;
    SiteRun js;
    js("JScript",
       "var fso = new ActiveXObject('Scripting.FileSystemObject');\n"
       "var f = fso.GetFolder('" +
           QString::fromStdString(dir.str()) +
           "');\n"
           "WScript.Echo(f + '/x' == f.Path + '/x', '' + fso, String(new Date(1995, 1, 1).getYear()) + new Date(2024, 1, 1).getYear());");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown, std::vector<QString>{"True [object Object] 952024"});
}

TEST(ScriptObjectsTest, EchoShowsObjectsByTheirDefaultMemberAndNumbersAsVBScriptDoes)
{
    SiteRun vb;
    vb("VBScript",
       "Class Named : Public Name : Public Default Function Show : Show = \"<\" & Name & \">\" : End Function : End Class\n"
       "Class Plain : Public X : End Class\n"
       "Class Failing : Public Default Property Get V : Err.Raise 77, \"f\", \"no value\" : End Property : End Class\n"
       "Set n = New Named : n.Name = \"ann\"\nWScript.Echo n, 1, 1E+20, 1.5E-7, 0.25\nApp.ShowMessage n\n"
       "On Error Resume Next\nWScript.Echo New Plain\nWScript.Echo Err.Number : Err.Clear\n"
       "WScript.Echo New Failing\nWScript.Echo Err.Number & \" \" & Err.Description");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown,
              (std::vector<QString>{"<ann> 1 1E+20 1.5E-07 0.25", "<ann>", "438", "77 no value"}));
}

TEST(ScriptObjectsTest, ShellRunWaitsForTheProgramWhenAskedAndAnswersItsExitCode)
{
    SiteRun vb;
    vb.host.shell.ExitCode = 7;
    vb("VBScript",
       "Set sh = CreateObject(\"WScript.Shell\")\n"
       "WScript.Echo sh.Run(\"gedit a.txt\"), sh.Run(\"\"\"my tool\"\" -x\", 1, True), sh.Run(\"make\", 0, False)");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown, std::vector<QString>{"0 7 0"});
    EXPECT_EQ(vb.host.shell.Calls,
              (std::vector<std::pair<std::string, std::string>>{{"gedit", "a.txt"}, {"my tool", "-x"}, {"make", ""}}));
    EXPECT_EQ(vb.host.shell.Waited, std::vector<std::string>{"my tool"});
}

TEST(ScriptObjectsTest, ShellExecPipesTheProgramsOutputInputAndExitCode)
{
    SiteRun vb;
    vb("VBScript",
       "Set sh = CreateObject(\"WScript.Shell\")\n"
       "Set ex = sh.Exec(\"sh -c 'echo out; echo err >&2; exit 4'\")\n"
       "Do While ex.Status = 0 : WScript.Sleep 10 : Loop\n"
       "WScript.Echo ex.StdOut.ReadAll & ex.StdErr.ReadLine & ex.ExitCode & ex.StdErr.AtEndOfStream\n"
       "Set c = sh.Exec(\"cat\")\nc.StdIn.WriteLine \"one\" : c.StdIn.Write \"two\" : c.StdIn.Close\n"
       "Do Until c.StdOut.AtEndOfStream : s = s & \"[\" & c.StdOut.ReadLine & \"]\" : Loop\nWScript.Echo s\n"
       "Set w = sh.Exec(\"sleep 30\")\nWScript.Echo w.Status\nw.Terminate\nWScript.Echo w.Status\n"
       "On Error Resume Next\nSet x = sh.Exec(\"no-such-program-here\")\nWScript.Echo Err.Number");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown, (std::vector<QString>{"out\nerr4True", "[one][two]", "0", "1", "-2147024894"}));

    SiteRun js;
    js("JScript", "var ex = new ActiveXObject('WScript.Shell').Exec('echo hi');\n"
                  "var lines = []; while (!ex.StdOut.AtEndOfStream) lines.push(ex.StdOut.ReadLine());\n"
                  "WScript.Echo(lines.join('|'), ex.ExitCode);");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown, std::vector<QString>{"hi 0"});
}

TEST(ScriptObjectsTest, ExecsProgramRunsUntilTheScriptEndsNotUntilItsObjectGoes)
{
    // The usual one-liner drops the Exec object before reading: the program must go on.
    SiteRun vb;
    vb("VBScript", "Set sh = CreateObject(\"WScript.Shell\")\n"
                   "WScript.Echo sh.Exec(\"sh -c 'sleep 0.3; echo late'\").StdOut.ReadAll\n"
                   "WScript.Echo sh.Exec(\"sleep 30\").ProcessID");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    ASSERT_EQ(vb.host.messages.Shown.size(), 2u);
    EXPECT_EQ(vb.host.messages.Shown[0], "late\n");
    // The one left running has ended with the script.
    const pid_t pid = vb.host.messages.Shown[1].toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);

    SiteRun js;
    js("JScript",
       "WScript.Echo(new ActiveXObject('WScript.Shell').Exec(\"sh -c 'sleep 0.3; echo late'\").StdOut.ReadAll());");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown, std::vector<QString>{"late\n"});
}

TEST(ScriptObjectsTest, ShellActivatesWindowsByTitleOrProcess)
{
    SiteRun vb;
    // Bottom to top of the stacking order.
    vb.host.windows.Windows = {{11, "Untitled - Text Editor", 100},
                               {12, "Terminal", 200},
                               {13, "Text Editor Preferences", 300},
                               {14, "notes - Text Editor", 400}};
    vb("VBScript", "Set sh = CreateObject(\"WScript.Shell\")\n"
                   "WScript.Echo sh.AppActivate(\"terminal\"), sh.AppActivate(\"text editor\"), "
                   "sh.AppActivate(\"- TEXT EDITOR\"), sh.AppActivate(100), sh.AppActivate(\"nothing\"), "
                   "sh.AppActivate(\"\"), sh.AppActivate(999)");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    // the title itself; else its beginning; else its end, the topmost of several; a process
    EXPECT_EQ(vb.host.windows.Activated, (std::vector<unsigned long>{12, 13, 14, 11}));
    EXPECT_EQ(vb.host.messages.Shown, std::vector<QString>{"True True True True False False False"});
}

TEST(ScriptObjectsTest, ShellEnvironmentChangesStayInTheScript)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("QV_SCRIPT_ENV_TEST"));
    qputenv("QV_SCRIPT_ENV_GONE", "here");
    SiteRun vb;
    vb("VBScript",
       "Set env = CreateObject(\"WScript.Shell\").Environment(\"Process\")\n"
       "Set sh = CreateObject(\"WScript.Shell\")\n"
       "env(\"QV_SCRIPT_ENV_TEST\") = \"set\" : env.Remove \"QV_SCRIPT_ENV_GONE\"\n"
       "n = 0 : For Each v In sh.Environment : If v = \"QV_SCRIPT_ENV_TEST=set\" Then n = n + 1\nNext\n"
       "WScript.Echo env(\"QV_SCRIPT_ENV_TEST\"), sh.ExpandEnvironmentStrings(\"%QV_SCRIPT_ENV_TEST%|%QV_SCRIPT_ENV_GONE%\"), "
       "\"[\" & env(\"QV_SCRIPT_ENV_GONE\") & \"]\", n\n"
       "On Error Resume Next\nSet bad = sh.Environment(\"Nowhere\")\nWScript.Echo Err.Number");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown, (std::vector<QString>{"set set|%QV_SCRIPT_ENV_GONE% [] 1", "5"}));
    // The program's own environment, which later launches inherit, is untouched.
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("QV_SCRIPT_ENV_TEST"));
    EXPECT_EQ(qgetenv("QV_SCRIPT_ENV_GONE"), "here");
    qunsetenv("QV_SCRIPT_ENV_GONE");
}

TEST(ScriptObjectsTest, ShellSpecialFoldersAskTheDesktopsFolders)
{
    SiteRun vb;
    vb.host.folders.Answer = "/home/u/Schreibtisch";
    vb("VBScript",
       "Set sh = CreateObject(\"WScript.Shell\")\n"
       "WScript.Echo sh.SpecialFolders(\"desktop\") & \"|\" & sh.SpecialFolders(\"AllUsersStartup\") & \"|\" & "
       "sh.SpecialFolders(\"Favorites\") & \"|\" & sh.SpecialFolders(\"NoSuchName\")");
    EXPECT_TRUE(vb.errors.empty()) << vb.errors.front().toStdString();
    EXPECT_EQ(vb.host.messages.Shown, std::vector<QString>{"/home/u/Schreibtisch|/home/u/Schreibtisch||"});
    EXPECT_EQ(vb.host.folders.Asked, (std::vector<TKnownFolder>{TKnownFolder::Desktop, TKnownFolder::CommonStartup}));
}

TEST(ScriptObjectsTest, JScriptAssignsToMemberCallsAsDesktopHostsDo)
{
    SiteRun js;
    js("JScript", "var d = new ActiveXObject('Scripting.Dictionary');\n"
                  "d.Add('a', 1); d.Item('a') = 5;\n"
                  "d('b') = 'six';\n"
                  "WScript.Echo(d.Item('a'), d.Item('b'), d.Count);\n"
                  "d.NoSuchMember(1) = 2;");
    ASSERT_EQ(js.errors.size(), 1u);
    EXPECT_TRUE(js.errors[0].startsWith("4: ") && js.errors[0].contains("doesn't support"))
        << js.errors[0].toStdString();
    EXPECT_EQ(js.host.messages.Shown, std::vector<QString>{"5 six 2"});

    // Assigning to a call of a plain function stays the engine's own error.
    SiteRun plain;
    plain("JScript", "function f(x) { return x; }\nWScript.Echo('ran');\nf(1) = 2;");
    ASSERT_EQ(plain.errors.size(), 1u);
    EXPECT_TRUE(plain.errors[0].contains("lvalue")) << plain.errors[0].toStdString();
}

TEST(ScriptObjectsTest, JScriptHandsItsArraysAndObjectsOnAsDesktopHostsDo)
{
    SiteRun js;
    js("JScript", "var a = [1, 'b', [2, 3]];\n"
                  "WScript.Echo(a, {}, 'xy'.split(''), 'a-b-c'.split('-', 2));\n"
                  "var d = new ActiveXObject('Scripting.Dictionary');\nd.Add('list', a); d.Item('obj') = {n: 4};\n"
                  "WScript.Echo(d.Item('list')[2][1], d.Item('list').length, d.Item('obj').n);\n"
                  "d.Item('fn') = function () {}; d.Add('fn2', function () {});\n"
                  "WScript.Echo(d.Count, typeof d.Item('fn'), String(function () {}) === d.Item('fn2'));");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown,
              (std::vector<QString>{"1,b,2,3 [object Object] x,y a,b", "3 3 4", "4 string True"}));
}

TEST(ScriptObjectsTest, JScriptErrorsOfObjectsCarryNumberAndDescription)
{
    TempDir dir;
    SiteRun js;
    js("JScript",
       "var d = new ActiveXObject('Scripting.Dictionary'); d.Add('k', 1);\n"
       "try { d.Add('k', 2); } catch (e) { WScript.Echo(e.number, e.number & 0xFFFF, e.description); }\n"
       "var fso = new ActiveXObject('Scripting.FileSystemObject');\n"
       "try { fso.OpenTextFile('" +
           QString::fromStdString(dir.str()) +
           "/none.txt'); }\n"
           "catch (e) { WScript.Echo(e.number & 0xFFFF, e.description, e.message); }\n"
           "try { null.x; } catch (e) { WScript.Echo(e.description === e.message, e.description.length > 0); }");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown,
              (std::vector<QString>{"-2146827831 457 This key is already associated with an element of this collection",
                                    "53 File not found File not found", "True True"}));
}

TEST(ScriptObjectsTest, NumbersNoArgumentCanHoldAreErrorsNotWrappedValues)
{
    // JScript hands NaN and huge numbers on as they are; each must end as a script error
    // (5 Invalid procedure call, 6 Overflow), never as a cast of a value out of range.
    TempDir dir;
    const QString file = QString::fromStdString(dir.str()) + "/n.txt";
    SiteRun js;
    js("JScript", "var fso = new ActiveXObject('Scripting.FileSystemObject');\n"
                  "fso.CreateTextFile('" +
                      file +
                      "').Close();\n"
                      "var d = new ActiveXObject('Scripting.Dictionary'), r = [];\n"
                      "var cases = [function () { WScript.Sleep(NaN); },\n"
                      "             function () { WScript.Quit(1e20); },\n"
                      "             function () { d.CompareMode = 1e20; },\n"
                      "             function () { fso.OpenTextFile('" +
                      file +
                      "', NaN); },\n"
                      "             function () { fso.OpenTextFile('" +
                      file +
                      "').Read(NaN); },\n"
                      "             function () { fso.CreateTextFile('" +
                      file +
                      "').WriteBlankLines(NaN); },\n"
                      "             function () { fso.GetSpecialFolder(-1e300); },\n"
                      "             function () { WScript.Arguments.Item(NaN); }];\n"
                      "for (var i = 0; i < cases.length; ++i) {\n"
                      "  try { cases[i](); r.push('none'); } catch (e) { r.push(e.number & 0xFFFF); }\n"
                      "}\n"
                      "WScript.Echo(r.join(' '));");
    EXPECT_TRUE(js.errors.empty()) << js.errors.front().toStdString();
    EXPECT_EQ(js.host.messages.Shown, (std::vector<QString>{"5 6 6 6 5 5 6 5"}));
    EXPECT_EQ(js.exitCode, -1); // Quit never ran
}

TEST(ScriptObjectsTest, ObjectErrorsAreScriptErrorsInBothEngines)
{
    SiteRun vb;
    vb("VBScript", "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"k\", 1\nd.Add \"k\", 2");
    EXPECT_EQ(vb.errors, std::vector<QString>{"2: This key is already associated with an element of this collection"});
    SiteRun js;
    js("JScript", "var d = new ActiveXObject('Scripting.Dictionary');\nd.Add('k', 1);\nd.Add('k', 2);");
    ASSERT_EQ(js.errors.size(), 1u);
    EXPECT_TRUE(js.errors[0].startsWith("2: ") && js.errors[0].contains("already associated"))
        << js.errors[0].toStdString();
    SiteRun unknown;
    unknown("JScript", "var x = new ActiveXObject('No.Such');");
    ASSERT_EQ(unknown.errors.size(), 1u);
    EXPECT_TRUE(unknown.errors[0].contains("can't create object")) << unknown.errors[0].toStdString();
}

// A host object whose member fails with a C++ exception that is no script error.
struct ThrowingObject : IScriptDispatch {
    HRESULT GetIDsOfNames(const QString *, int, DISPID *ids) override
    {
        ids[0] = 1;
        return S_OK;
    }
    HRESULT Invoke(DISPID, unsigned, const TDispParams &, QVariant *) override
    {
        throw std::runtime_error("boom inside");
    }
};

TEST(ScriptObjectsTest, AnExceptionInsideAnEngineIsAScriptError)
{
    for (const char *language : {"VBScript", "JScript"}) {
        SiteRun run;
        const bool vb = QString(language) == "VBScript";
        run(language,
            vb ? "App.ShowMessage \"before\"\r\nBoom.Go\r\nApp.ShowMessage \"after\""
               : "App.ShowMessage('before');\nBoom.Go();\nApp.ShowMessage('after');",
            std::make_shared<ThrowingObject>());
        ASSERT_EQ(run.errors.size(), 1u) << language;
        EXPECT_TRUE(run.errors[0].contains("boom inside")) << run.errors[0].toStdString();
        EXPECT_EQ(run.host.messages.Shown, std::vector<QString>{"before"}) << language;
    }
}

TEST(ScriptObjectsTest, RunnerSurvivesAFailingScriptAndItsWatchdog)
{
    HostDoubles host;
    TScriptRunner runner(host.services(), std::chrono::milliseconds(200));
    EXPECT_FALSE(runner.RunCode("VBScript", "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Remove 1"));
    EXPECT_EQ(runner.LastError, "Element not found");
    EXPECT_FALSE(runner.RunCode("VBScript", "WScript.Sleep 60000"));
    EXPECT_EQ(runner.LastError, ScriptTimeLimitMessage(std::chrono::milliseconds(200)));
    EXPECT_TRUE(runner.RunCode("JScript", "var x = 1;"));
}

} // namespace
