// quorvane-ink: the program's handwriting recognition from the command line.
//   quorvane-ink recognize [--engine NAME] [--words FILE] [--text] FILE.inkml...
//       prints "FILE<TAB>TEXT" per file (empty text when nothing was recognized);
//       command-dispatch lists (built-in vocabulary and common words) unless --text
//       (common words only); --words adds the words of FILE (one per line). The user's
//       shortcut file is not read. A malformed file gets its error on standard error and
//       an empty text; the exit status is then 1.
//       --timing writes "FILE<TAB>WALL_MS<TAB>CPU_MS" per word to standard error (benchmarks).
//   quorvane-ink engines        lists the recognizers that can run here, the default first
//   quorvane-ink render FILE.inkml OUT.png
#include "ink/InkML.h"
#include "ink/InkProcess.h"
#include "ink/InkRender.h"
#include "ink/TInkRecognizers.h"
#include "inkwindow/CommandWordLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iostream>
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

int Usage()
{
    std::cerr << "usage: quorvane-ink recognize [--engine NAME] [--words FILE] [--text] [--timing] FILE.inkml...\n"
                 "       quorvane-ink engines\n"
                 "       quorvane-ink render FILE.inkml OUT.png\n";
    return 2;
}

int Recognize(const std::vector<std::string> &args)
{
    std::string engine = "default";
    bool text = false;
    bool timing = false;
    std::vector<std::string> files, wordFiles;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if ((a == "--engine" || a == "--words") && i + 1 < args.size()) {
            (a == "--engine" ? engine : (wordFiles.emplace_back(), wordFiles.back())) = args[++i];
        } else if (a == "--text") {
            text = true;
        } else if (a == "--timing") {
            timing = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return Usage();

    TWordLists lists = text ? TextInputWordLists() : CommandDispatchWordLists(nullptr);
    for (const std::string &wf : wordFiles) {
        std::ifstream in(wf);
        if (!in) {
            std::cerr << "quorvane-ink: cannot read the word list " << wf << "\n";
            return 2;
        }
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) lists.Extra.push_back(line);
        }
    }

    TInkRecognizers &recognizers = DefaultInkRecognizers();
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
                std::cerr << f << '\t' << static_cast<double>(clock.nsecsElapsed()) / 1e6 << '\t' << ThreadCpuMs() - cpu0
                          << '\n';
        } catch (const std::exception &e) {
            std::cerr << "quorvane-ink: " << e.what() << "\n";
            status = 1;
        }
        std::cout << f << '\t' << result << '\n' << std::flush;
    }
    return status;
}

int Engines()
{
    for (const std::string &n : DefaultInkRecognizers().Names()) std::cout << n << '\n';
    return 0;
}

int Render(const std::vector<std::string> &args)
{
    if (args.size() != 2) return Usage();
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
    PrepareInkProcess(argv);
    QCoreApplication app(argc, argv);
    if (argc < 2) return Usage();
    const std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (cmd == "recognize") return Recognize(args);
    if (cmd == "engines") return Engines();
    if (cmd == "render") return Render(args);
    return Usage();
}
