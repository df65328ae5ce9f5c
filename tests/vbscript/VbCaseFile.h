#pragma once
// VBScript test cases kept as .vbs files, and the check of a run against them.
//
// A file holds several cases. A case starts with a line "' case: NAME", then come its
// expectations, then its program, which ends at the first blank line:
//   ' expect: TEXT    a message the script shows (MsgBox's or InputBox's prompt), one
//                     line each, in order; the text is the whole rest of the line
//   ' expect error NUMBER at LINE:COLUMN: MESSAGE
//                     the run ends with this VBScript error, reported as MESSAGE
//                     ("Description", or "Description: 'name'" for an error about a
//                     name), at this line and column of the .vbs file (both from 1)
// A case without "expect error" must run to its end without an error, and one without
// "expect:" lines must show nothing. The program is compiled and run on its own, each
// of its lines ending with a line break. Outside the cases there are only comments and
// blank lines; anything else, or a line that looks like a misplaced expectation, makes
// the file fail to read, so that a slip cannot drop a case or an expectation unseen.
#include "vbscript/VbValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct TVbExpectedError {
    int number = 0;
    int line = 0;   // of the .vbs file, from 1
    int column = 0; // from 1
    QString message;
};

struct TVbCase {
    QString name;
    int line = 0;      // of its "' case:" line
    int firstLine = 0; // of its program's first line
    QString program;
    std::vector<QString> out;
    std::optional<TVbExpectedError> error;
};

// What a run gave: the messages the script showed, and the error it ended with.
struct TVbCaseRun {
    std::vector<QString> out;
    std::optional<vbs::VbError> error;
};

// The cases of a .vbs file; false and what is wrong with it when it cannot be read.
inline bool ReadVbCases(const QString &path, std::vector<TVbCase> &cases, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot open ") + path;
        return false;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the last line's break
    static const QRegularExpression errorLine(QStringLiteral("^' expect error (\\d+) at (\\d+):(\\d+): (.+)$"));
    const QString casePrefix = QStringLiteral("' case:");
    const QString expectPrefix = QStringLiteral("' expect");
    enum { Outside, Expectations, Program } state = Outside;
    std::set<QString> names;
    const auto fail = [&](int n, const QString &what) {
        problem = QStringLiteral("%1:%2: %3").arg(path).arg(n).arg(what);
        return false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int n = i + 1;
        const bool blank = line.trimmed().isEmpty();
        if (line.startsWith(casePrefix)) {
            if (state != Outside)
                return fail(n, QStringLiteral("a case starts before the one above ends with a blank line"));
            TVbCase c;
            c.name = line.mid(casePrefix.size()).trimmed();
            c.line = n;
            c.firstLine = n + 1;
            if (c.name.isEmpty() || !names.insert(c.name).second)
                return fail(n, QStringLiteral("a case needs a name of its own"));
            cases.push_back(c);
            state = Expectations;
            continue;
        }
        if (state == Outside) {
            if (!blank && !line.startsWith(QLatin1Char('\'')))
                return fail(n, QStringLiteral("code outside a case (a case's program ends at its first blank line)"));
            continue;
        }
        TVbCase &c = cases.back();
        if (blank) {
            state = Outside;
            continue;
        }
        if (line.startsWith(expectPrefix)) {
            if (state == Program) return fail(n, QStringLiteral("an expectation inside the program"));
            if (line.startsWith(QStringLiteral("' expect: ")) || line == QStringLiteral("' expect:")) {
                c.out.push_back(line.mid(10));
            } else if (const auto m = errorLine.match(line); m.hasMatch() && !c.error) {
                c.error = TVbExpectedError{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                           m.captured(4)};
            } else {
                return fail(n, QStringLiteral("not an expectation (or a second expected error)"));
            }
            c.firstLine = n + 1;
            continue;
        }
        state = Program;
        c.program += line + QLatin1Char('\n');
    }
    if (cases.empty()) return fail(1, QStringLiteral("no case"));
    return true;
}

// Checks a run against its case; failures name the case and its line in the file.
inline void CheckVbCase(const QString &path, const TVbCase &c, const TVbCaseRun &r)
{
    const std::string file = path.toStdString(); // the trace keeps a pointer to it
    const testing::ScopedTrace trace(file.c_str(), c.line, "case " + c.name.toStdString());
    if (c.error) {
        ASSERT_TRUE(r.error) << "ran without an error";
        EXPECT_EQ(r.error->number, c.error->number);
        EXPECT_EQ(r.error->Message().toStdString(), c.error->message.toStdString());
        EXPECT_EQ(c.firstLine + r.error->line, c.error->line) << "the error's line in the file";
        EXPECT_EQ(r.error->column + 1, c.error->column) << "the error's column";
    } else {
        EXPECT_FALSE(r.error) << "error " << r.error->number << " " << r.error->Message().toStdString() << " at "
                              << c.firstLine + r.error->line << ":" << r.error->column + 1;
    }
    const auto texts = [](const std::vector<QString> &lines) {
        std::vector<std::string> out;
        for (const QString &line : lines) out.push_back(line.toStdString());
        return out;
    };
    EXPECT_EQ(texts(r.out), texts(c.out)) << "the messages shown";
}

// The .vbs files of a folder, in name order: one test each.
inline std::vector<std::string> VbCaseFiles(const QString &folder)
{
    const QString dir = QDir::cleanPath(folder);
    std::vector<std::string> files;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.vbs")}, QDir::Files, QDir::Name))
        files.push_back((dir + QLatin1Char('/') + name).toStdString());
    return files;
}

// A file's test name: its base name, in the letters gtest allows.
inline std::string VbCaseFileTestName(const testing::TestParamInfo<std::string> &info)
{
    std::string name = QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}
