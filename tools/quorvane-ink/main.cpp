// quorvane-ink: the program's handwriting recognition from the command line.
//   quorvane-ink recognize [--engine NAME] [--words FILE] [--commands FILE] [--text] FILE.inkml...
//       prints "FILE<TAB>TEXT" per file (empty text when nothing was recognized);
//       command-dispatch lists (built-in vocabulary and common words) unless --text
//       (common words only); --words adds the words of FILE (one per line) to prefer,
//       --commands as command words (as the installed applications are). The user's
//       shortcut file is not read. A malformed file gets its error on standard error and
//       an empty text; the exit status is then 1.
//       --timing writes "FILE<TAB>WALL_MS<TAB>CPU_MS" per word to standard error (benchmarks).
//   quorvane-ink analyze [--engine NAME] [--text] [--] FILE.inkml...
//       one line of JSON per file, what DecideWord decides from (TInkAnalysis):
//         {"file": F, "tap": BOOL,
//          "engines": [{"name": N, "raw": OWN READING, "own": ITS SCORE, "cpu_ms": MS}...],
//          "candidates": [{"word": W, "listed": BOOL, "command": BOOL,
//                          "session_ending": BOOL, "scores": {N: SCORE...}}...]}
//       in the order the engines read; scores read back as the very doubles compared.
//       For replaying and tuning the decision (tools/inkmodel/replay.py, tune.py). Every
//       engine of the recognizer reads (--engine NAME as for recognize; "default": all)
//   quorvane-ink learn WORD FILE.inkml...   keeps the inks as samples of WORD in the user's
//       data folder (all or none: a file that is not ink keeps nothing, exit 1)
//   quorvane-ink forget WORD    removes WORD's samples
//   quorvane-ink samples        lists the taught words: "WORD<TAB>COUNT"
//   recognize and analyze read with the user's taught samples.
//   quorvane-ink engines        lists the recognizers that can run here, the default first
//   quorvane-ink render FILE.inkml OUT.png
#include "base/CommandLine.h"
#include "ink/InkML.h"
#include "ink/InkProcess.h"
#include "ink/InkRender.h"
#include "ink/InkSampleStore.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/CommandWordLists.h"
#include "settings/UserDataFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// CPU time of the calling thread: the cost of a word even on a machine busy with other work.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

const TProgramHelp kHelp{
    "quorvane-ink",
    "usage: quorvane-ink recognize [--engine NAME] [--words FILE] [--commands FILE] [--text] [--timing]\n"
    "                              [--] FILE.inkml...\n"
    "       quorvane-ink analyze [--engine NAME] [--text] [--] FILE.inkml...\n"
    "       quorvane-ink learn WORD FILE.inkml...\n"
    "       quorvane-ink forget WORD\n"
    "       quorvane-ink samples\n"
    "       quorvane-ink engines\n"
    "       quorvane-ink render [--] FILE.inkml OUT.png\n",
    "\nThe ink window's handwriting recognition from the command line.\n"
    "\n"
    "  recognize    print \"FILE<TAB>TEXT\" for each ink file (W3C InkML), read as the\n"
    "               window reads a command word (the built-in words and common words)\n"
    "    --engine NAME  use that recognizer (see engines)\n"
    "    --words FILE   prefer the words of FILE too (one a line)\n"
    "    --commands FILE  command words too (as installed applications' are)\n"
    "    --text         common words only, as for text input\n"
    "    --timing       \"FILE<TAB>WALL_MS<TAB>CPU_MS\" per word on standard error\n"
    "  analyze      one line of JSON per ink file: each engine's reading and scores\n"
    "  learn        keep the ink files as samples of WORD, to read your hand better\n"
    "  forget       remove the samples of WORD\n"
    "  samples      list the taught words and their numbers of samples\n"
    "  engines      list the recognizers that can run here, the default first\n"
    "  render       draw the ink of FILE.inkml into OUT.png\n"
    "  -h, --help   show this help and end\n"
    "  --version    show the version and end\n"
    "  --           the files follow, even one whose name begins with \"-\"\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read or drawn, 2 a usage error or no\n"
    "recognizer.\n"};

int Usage(const std::string &problem = "a command is needed: recognize, analyze, learn, forget, samples, engines "
                                       "or render")
{
    return UsageError(kHelp, problem);
}

// The program's recognizers reading with the user's taught samples; damaged samples are
// reported on standard error.
TInkRecognizers &UserRecognizers()
{
    TInkRecognizers &r = DefaultInkRecognizers();
    r.UseSamples(InkSamplesFolderPath());
    r.SetSampleSkipReport([](const std::string &message) { std::cerr << "quorvane-ink: " << message << "\n"; });
    return r;
}

int Recognize(const std::vector<std::string> &args)
{
    std::string engine = "default";
    bool text = false;
    bool timing = false;
    std::vector<std::string> files, wordFiles, commandFiles;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const TArgKind kind = options ? ClassifyArg(a.c_str()) : TArgKind::Operand;
        if (kind == TArgKind::Help) return PrintHelp(kHelp);
        if (kind == TArgKind::Version) return PrintVersion(kHelp);
        if (kind == TArgKind::EndOfOptions) {
            options = false;
        } else if (kind == TArgKind::Operand) {
            files.push_back(a);
        } else if ((a == "--engine" || a == "--words" || a == "--commands") && i + 1 < args.size()) {
            if (a == "--engine") engine = args[++i];
            else if (a == "--words") wordFiles.push_back(args[++i]);
            else commandFiles.push_back(args[++i]);
        } else if (a == "--text") {
            text = true;
        } else if (a == "--timing") {
            timing = true;
        } else {
            return UnknownOption(kHelp, a);
        }
    }
    if (files.empty()) return Usage("no ink file to recognize");

    TWordLists lists = text ? TextInputWordLists() : CommandDispatchWordLists(nullptr);
    for (const bool commands : {false, true}) {
        for (const std::string &wf : commands ? commandFiles : wordFiles) {
            std::ifstream in(wf);
            if (!in) {
                std::cerr << "quorvane-ink: cannot read the word list " << wf << "\n";
                return 2;
            }
            std::string line;
            while (std::getline(in, line)) {
                while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                if (!line.empty()) (commands ? lists.Commands : lists.Extra).push_back(line);
            }
        }
    }

    TInkRecognizers &recognizers = UserRecognizers();
    if (recognizers.Count() == 0) {
        std::cerr << "quorvane-ink: No handwriting recognizers installed\n";
        return 2;
    }
    recognizers.StartInBackground();
    if (timing) recognizers.WaitReady(60000);
    int status = 0;
    for (const std::string &f : files) {
        std::string result;
        try {
            const TInkStrokeList strokes = ReadInkMLFile(f);
            QElapsedTimer clock;
            clock.start();
            const double cpu0 = ThreadCpuMs();
            result = recognizers.Recognize(strokes, lists, engine);
            if (timing)
                std::cerr << f << '\t' << static_cast<double>(clock.nsecsElapsed()) / 1e6 << '\t'
                          << ThreadCpuMs() - cpu0 << '\n';
        } catch (const std::exception &e) {
            std::cerr << "quorvane-ink: " << e.what() << "\n";
            status = 1;
        }
        std::cout << f << '\t' << result << '\n' << std::flush;
    }
    return status;
}

std::string JsonString(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The shortest text that reads back as the same double: a replay of the decision computes
// with the very scores the recognizer compares. The engines' scores are finite (a word
// they cannot read scores -1e9); anything else would be no JSON number, hence null.
std::string JsonNumber(double v)
{
    if (!std::isfinite(v)) return "null";
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

std::string JsonBool(bool b) { return b ? "true" : "false"; }

// One line of JSON per file: what each engine read and every candidate's scores.
int Analyze(const std::vector<std::string> &args)
{
    bool text = false;
    std::string engine = "default";
    std::vector<std::string> files;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const TArgKind kind = options ? ClassifyArg(a.c_str()) : TArgKind::Operand;
        if (kind == TArgKind::Help) return PrintHelp(kHelp);
        if (kind == TArgKind::Version) return PrintVersion(kHelp);
        if (kind == TArgKind::EndOfOptions) options = false;
        else if (kind == TArgKind::Operand) files.push_back(a);
        else if (a == "--engine" && i + 1 < args.size()) engine = args[++i];
        else if (a == "--text") text = true;
        else return UnknownOption(kHelp, a);
    }
    if (files.empty()) return Usage("no ink file to analyze");
    const TWordLists lists = text ? TextInputWordLists() : CommandDispatchWordLists(nullptr);
    TInkRecognizers &recognizers = UserRecognizers();
    if (recognizers.Count() == 0 || !recognizers.WaitReady(60000)) {
        std::cerr << "quorvane-ink: No handwriting recognizers installed\n";
        return 2;
    }
    int status = 0;
    for (const std::string &f : files) {
        try {
            const TInkAnalysis a = recognizers.Analyze(ReadInkMLFile(f), lists, engine);
            std::string line = "{\"file\":" + JsonString(f) + ",\"tap\":" + JsonBool(a.Tap) + ",\"engines\":[";
            for (size_t e = 0; e < a.Engines.size(); ++e) {
                line += std::string(e ? "," : "") + "{\"name\":" + JsonString(a.Engines[e]) +
                        ",\"raw\":" + JsonString(a.Raw[e]) + ",\"own\":" + JsonNumber(a.OwnScores[e]) +
                        ",\"cpu_ms\":" + std::to_string(a.ReadCpuMs[e]) + "}";
            }
            line += "],\"taught\":[";
            for (size_t i = 0; i < a.Taught.size(); ++i)
                line += std::string(i ? "," : "") + "{\"word\":" + JsonString(a.Taught[i].Word) +
                        ",\"distance\":" + JsonNumber(a.Taught[i].Distance) + "}";
            line += "],\"candidates\":[";
            for (size_t i = 0; i < a.Candidates.size(); ++i) {
                const TInkCandidate &c = a.Candidates[i];
                line += std::string(i ? "," : "") + "{\"word\":" + JsonString(c.Word) +
                        ",\"listed\":" + JsonBool(c.Listed) + ",\"command\":" + JsonBool(c.Command) +
                        ",\"session_ending\":" + JsonBool(c.SessionEnding) + ",\"scores\":{";
                // Scores are in the order of the engines that read (TInkCandidate::Scores).
                for (size_t e = 0; e < c.Scores.size() && e < a.Engines.size(); ++e)
                    line += std::string(e ? "," : "") + JsonString(a.Engines[e]) + ":" + JsonNumber(c.Scores[e]);
                line += "}}";
            }
            std::cout << line << "]}\n";
        } catch (const std::exception &e) {
            std::cerr << "quorvane-ink: " << f << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

// The operands of a verb that takes no options but help and version ("--" before names
// beginning with "-"). An exit status when the verb ends here (help, version, an unknown
// option), nothing to go on.
std::optional<int> Operands(const std::vector<std::string> &args, std::vector<std::string> &operands)
{
    bool options = true;
    for (const std::string &a : args) {
        const TArgKind kind = options ? ClassifyArg(a.c_str()) : TArgKind::Operand;
        if (kind == TArgKind::Help) return PrintHelp(kHelp);
        if (kind == TArgKind::Version) return PrintVersion(kHelp);
        if (kind == TArgKind::EndOfOptions) options = false;
        else if (kind == TArgKind::Operand) operands.push_back(a);
        else return UnknownOption(kHelp, a);
    }
    return std::nullopt;
}

int Learn(const std::vector<std::string> &args)
{
    std::vector<std::string> ops;
    if (const auto end = Operands(args, ops)) return *end;
    if (ops.size() < 2) return Usage("learn takes a WORD and one or more ink files");
    std::vector<TInkStrokeList> inks;
    for (size_t i = 1; i < ops.size(); ++i) {
        try {
            inks.push_back(TInkSampleStore::ReadSampleFile(ops[i]));
        } catch (const std::exception &e) {
            std::cerr << "quorvane-ink: " << e.what() << "\nquorvane-ink: nothing was kept\n";
            return 1;
        }
    }
    try {
        TInkSampleStore store(InkSamplesFolderPath());
        const std::vector<std::string> kept = store.Keep(ops[0], inks);
        for (size_t i = 0; i < kept.size(); ++i)
            std::cout << "kept " << ops[i + 1] << " as a sample of \"" << ops[0] << "\": " << kept[i] << '\n';
    } catch (const EInkSampleError &e) {
        std::cerr << "quorvane-ink: " << e.what() << "\nquorvane-ink: nothing was kept\n";
        return 1;
    }
    return 0;
}

int Forget(const std::vector<std::string> &args)
{
    std::vector<std::string> ops;
    if (const auto end = Operands(args, ops)) return *end;
    if (ops.size() != 1) return Usage("forget takes one WORD");
    try {
        const int n = TInkSampleStore(InkSamplesFolderPath()).Forget(ops[0]);
        std::cout << "forgot " << n << (n == 1 ? " sample" : " samples") << " of \"" << ops[0] << "\"\n";
    } catch (const EInkSampleError &e) {
        std::cerr << "quorvane-ink: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int Samples(const std::vector<std::string> &args)
{
    std::vector<std::string> ops;
    if (const auto end = Operands(args, ops)) return *end;
    if (!ops.empty()) return Usage("samples takes no arguments");
    for (const auto &[word, count] : TInkSampleStore(InkSamplesFolderPath()).Words())
        std::cout << word << '\t' << count << '\n';
    return 0;
}

int Engines()
{
    for (const std::string &n : DefaultInkRecognizers().Names()) std::cout << n << '\n';
    return 0;
}

int Render(std::vector<std::string> args)
{
    if (!args.empty() && args[0] == "--") args.erase(args.begin());
    else
        for (const std::string &a : args)
            if (ClassifyArg(a.c_str()) != TArgKind::Operand) return Usage("render takes FILE.inkml OUT.png");
    if (args.size() != 2) return Usage("render takes FILE.inkml OUT.png");
    try {
        const QImage img = RenderInk(ReadInkMLFile(args[0]));
        if (!img.save(QString::fromStdString(args[1]), "PNG")) {
            std::cerr << "quorvane-ink: cannot write " << args[1] << "\n";
            return 1;
        }
    } catch (const std::exception &e) {
        std::cerr << "quorvane-ink: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return Usage();
    switch (ClassifyArg(argv[1])) {
    case TArgKind::Help: return PrintHelp(kHelp);
    case TArgKind::Version: return PrintVersion(kHelp);
    case TArgKind::Option: return UnknownOption(kHelp, argv[1]);
    default: break;
    }
    PrepareInkProcess(argv);
    QCoreApplication app(argc, argv);
    const std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "recognize") return Recognize(args);
    if (cmd == "engines") return args.empty() ? Engines() : Usage("engines takes no arguments");
    if (cmd == "analyze") return Analyze(args);
    if (cmd == "render") return Render(args);
    if (cmd == "learn") return Learn(args);
    if (cmd == "forget") return Forget(args);
    if (cmd == "samples") return Samples(args);
    return Usage("unknown command " + cmd);
}
