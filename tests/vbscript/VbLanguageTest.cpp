// The VBScript language, run by the interpreter alone: the cases of cases/*.vbs (see
// VbCaseFile.h for their form), one test per file, with a host that records the boxes
// and makes no objects; and what the interpreter tells its host.
#include "VbCaseFile.h"
#include "vbscript/VbInterpreter.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Records what the script shows; MsgBox answers OK, InputBox takes its answers from
// Inputs in turn ("<default>" confirms the default) and is cancelled when none is left.
class TRecordingHost : public vbs::IVbHost {
public:
    std::vector<QString> Shown;
    std::vector<std::pair<int, QString>> Boxes;
    std::vector<QString> Inputs;

    int MsgBox(const QString &prompt, int buttons, const QString &title) override
    {
        Shown.push_back(prompt);
        Boxes.emplace_back(buttons, title);
        return vbs::kAnswerOkButton;
    }
    bool InputBox(const QString &prompt, const QString &, const QString &byDefault, QString &text) override
    {
        Shown.push_back(prompt);
        if (Inputs.empty()) return false;
        text = Inputs.front() == QLatin1String("<default>") ? byDefault : Inputs.front();
        Inputs.erase(Inputs.begin());
        return true;
    }
    std::shared_ptr<vbs::IVbObject> CreateObject(const QString &) override { return nullptr; }
};

// Runs a program to its end; what it showed includes what its objects' Class_Terminate
// showed when the interpreter went.
TVbCaseRun runVb(const QString &code, TRecordingHost &host)
{
    TVbCaseRun r;
    {
        vbs::TVbInterpreter in(&host);
        try {
            in.Load(code, {}, {});
            in.Run();
        } catch (const vbs::VbError &e) {
            r.error = e;
        }
    }
    r.out = host.Shown;
    return r;
}

class VbLanguageTest : public ::testing::TestWithParam<std::string> {};

TEST_P(VbLanguageTest, CasesShowTheirLinesAndErrors)
{
    const QString path = QString::fromStdString(GetParam());
    std::vector<TVbCase> cases;
    QString problem;
    ASSERT_TRUE(ReadVbCases(path, cases, problem)) << problem.toStdString();
    for (const TVbCase &c : cases) {
        TRecordingHost host;
        host.Inputs = {"typed", "<default>"};
        CheckVbCase(path, c, runVb(c.program, host));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VbLanguageTest, ::testing::ValuesIn(VbCaseFiles(QStringLiteral(QV_VBSCRIPT_CASES_DIR))),
                         VbCaseFileTestName);

TEST(VbLanguageHostTest, MsgBoxWithAnOmittedButtonsArgumentKeepsItsTitle)
{
    TRecordingHost host;
    runVb("MsgBox \"Backup finished\", , \"Nightly backup\"", host);
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(host.Boxes[0], std::make_pair(0, QString("Nightly backup")));
}

TEST(VbLanguageHostTest, StepBudgetStopsAnEndlessScript)
{
    TRecordingHost host;
    vbs::TVbInterpreter in(&host);
    in.Load("On Error Resume Next\nSub R\n  R\nEnd Sub\nDo\n  x = x + 1\nLoop", {}, {});
    in.SetStepLimit(10000);
    EXPECT_THROW(in.Run(), vbs::VbInterrupt);
}

} // namespace
