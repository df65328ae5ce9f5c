// quorvane-ink as a user runs it.
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

struct InkRun {
    int exitCode = -1;
    QString out, err;
};

// Runs quorvane-ink as a user whose home is `home` (a user of the test's own, with no
// taught samples, when empty).
InkRun RunInk(const QStringList &args, const std::string &home = std::string())
{
    static TempDir fresh;
    const QString h = QString::fromStdString(home.empty() ? fresh.str() : home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_BIN_DIR "/quorvane-ink"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

const QString kInk = QStringLiteral(QV_TEST_DATA_DIR "/ink/");

TEST(QuorvaneInkTest, RecognizePrintsEachFileAndGoesOnAfterAMalformedOne)
{
    TempDir tmp;
    const QString bad = QString::fromStdString(tmp.write(
        "bad.inkml",
        "<?xml version=\"1.0\"?>\n<ink xmlns=\"http://www.w3.org/2003/InkML\">\n<trace>1 2</trace>\n</ink>\n"));
    const InkRun r = RunInk({"recognize", kInk + "s0004.inkml", bad, kInk + "s0007.inkml"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.toLower(), (kInk + "s0004.inkml\tpaint\n" + bad + "\t\n" + kInk + "s0007.inkml\tmail\n").toLower());
    EXPECT_TRUE(r.err.contains(bad + ":3: ")) << r.err.toStdString();

    const InkRun ok = RunInk({"recognize", "--text", kInk + "s0300.inkml"});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out.toLower(), kInk + "s0300.inkml\topen\n");

    // A word list of the caller's is read; an unknown engine is an error for that file.
    const QString words = QString::fromStdString(tmp.write("words.txt", "xyzzy\n"));
    EXPECT_EQ(RunInk({"recognize", "--words", words, "--engine", "default", kInk + "s0180.inkml"}).out,
              kInk + "s0180.inkml\tnano\n");
    EXPECT_EQ(RunInk({"recognize", "--engine", "nosuch", kInk + "s0180.inkml"}).exitCode, 1);
}

TEST(QuorvaneInkTest, LearnForgetAndSamplesKeepTheUsersInkAndRecognizeReadsWithIt)
{
    TempDir home;
    const std::string h = home.str();
    auto taught = [](const char *name) { return kInk + "taught/" + QString::fromLatin1(name) + ".inkml"; };
    EXPECT_EQ(RunInk({"samples"}, h).out, "");
    EXPECT_NE(RunInk({"recognize", taught("calc-4")}, h).out, taught("calc-4") + "\tcalc\n");

    const InkRun learn = RunInk({"learn", "calc", taught("calc-1"), taught("calc-2"), taught("calc-3")}, h);
    EXPECT_EQ(learn.exitCode, 0) << learn.err.toStdString();
    EXPECT_EQ(learn.out.count(QStringLiteral("kept ")), 3) << learn.out.toStdString();
    const QString folder = QString::fromStdString(h + "/.config/Quorvane/InkSamples/calc/");
    EXPECT_TRUE(learn.out.contains(folder)) << learn.out.toStdString();
    EXPECT_EQ(RunInk({"samples"}, h).out, "calc\t3\n");
    EXPECT_EQ(RunInk({"recognize", taught("calc-4")}, h).out, taught("calc-4") + "\tcalc\n");

    // A file that is not ink keeps nothing, not even the good files beside it.
    const QString notInk = QString::fromStdString(home.write("notes.inkml", "shopping: milk, bread\n"));
    const InkRun bad = RunInk({"learn", "CALC", taught("calc-5"), notInk}, h);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains(notInk)) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains("nothing was kept")) << bad.err.toStdString();
    EXPECT_EQ(RunInk({"learn", "two words", taught("calc-5")}, h).exitCode, 1);
    EXPECT_EQ(RunInk({"learn", "calc"}, h).exitCode, 2);
    EXPECT_EQ(RunInk({"samples"}, h).out, "calc\t3\n");

    const InkRun forget = RunInk({"forget", "CALC"}, h);
    EXPECT_EQ(forget.exitCode, 0);
    EXPECT_EQ(forget.out, "forgot 3 samples of \"CALC\"\n");
    EXPECT_EQ(RunInk({"samples"}, h).out, "");
}

TEST(QuorvaneInkTest, EnginesAndRender)
{
    const InkRun e = RunInk({"engines"});
    EXPECT_EQ(e.exitCode, 0);
    EXPECT_EQ(e.out, "default\ntesseract\ntrajectory\n");

    TempDir tmp;
    const QString png = QString::fromStdString(tmp.str() + "/a.png");
    EXPECT_EQ(RunInk({"render", kInk + "s0004.inkml", png}).exitCode, 0);
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 40);
    EXPECT_EQ(RunInk({"render", kInk + "missing.inkml", png}).exitCode, 1);
    EXPECT_EQ(RunInk({"frobnicate"}).exitCode, 2);
}

// The tuning scripts read analyze's fields by name: each candidate names its scores by
// the engines that read. Its options are read as recognize reads them.
TEST(QuorvaneInkTest, AnalyzeWritesALineOfNamedFieldsPerFile)
{
    const InkRun r = RunInk({"analyze", "--", kInk + "s0004.inkml"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject a = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(a["file"].toString(), kInk + "s0004.inkml");
    EXPECT_FALSE(a["tap"].toBool(true));
    QStringList engines;
    for (const QJsonValue &e : a["engines"].toArray()) engines << e.toObject()["name"].toString();
    EXPECT_EQ(engines, (QStringList{"tesseract", "trajectory"}));
    const QJsonArray candidates = a["candidates"].toArray();
    ASSERT_FALSE(candidates.isEmpty());
    bool paint = false;
    for (const QJsonValue &v : candidates) {
        const QJsonObject c = v.toObject();
        for (const char *field : {"word", "listed", "command", "session_ending", "scores"})
            EXPECT_TRUE(c.contains(QLatin1String(field))) << field;
        EXPECT_EQ(c["scores"].toObject().keys(), engines);
        paint = paint || c["word"].toString().compare("paint", Qt::CaseInsensitive) == 0;
    }
    EXPECT_TRUE(paint) << "the written word is among the candidates";

    EXPECT_EQ(RunInk({"analyze", "--frobnicate", kInk + "s0004.inkml"}).exitCode, 2);
    EXPECT_EQ(RunInk({"analyze"}).exitCode, 2);
    const InkRun help = RunInk({"analyze", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: quorvane-ink ")) << help.out.toStdString();
}

} // namespace
