// Loading and saving a shortcut file of 1,000 shortcuts (a mix of the three kinds).
#include "store/Shortcut.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<TShortcutList> makeList(int count)
{
    auto list = std::make_unique<TShortcutList>();
    for (int i = 0; i < count; ++i) {
        const std::string word = "word" + std::to_string(i);
        std::unique_ptr<TShortcut> p;
        switch (i % 3) {
        case 0: p = TShortcut::CreateNew("firefox|chromium", TProgramType::ptProcess, "https://example.org/" + word); break;
        case 1: p = TShortcut::CreateNew("Dear " + word + ",\r\n\r\nKind regards{ENTER}", TProgramType::ptText, ""); break;
        default:
            p = TShortcut::CreateNew("var a = 1;\nApp.Run(\"xterm\", \"\");\nApp.SendKeys(\"{F5}\");\nApp.Sleep(100);",
                                           TProgramType::ptScript, "");
            p->ScriptType = 1;
        }
        p->HeaderName = word;
        list->Add(std::move(p));
    }
    return list;
}

struct TBenchFile {
    std::string path;
    TBenchFile()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path = tmpl + "/Profiles.plist";
    }
    ~TBenchFile() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

void BM_LoadProfiles(benchmark::State &state)
{
    TBenchFile file;
    makeList(static_cast<int>(state.range(0)))->SaveToFile(file.path);
    TShortcutList list;
    for (auto _ : state) {
        list.LoadFromFile(file.path);
        benchmark::DoNotOptimize(list.Count());
    }
    if (list.Count() != state.range(0)) state.SkipWithError("not every shortcut loaded");
}

// Saving over the file that holds the same shortcuts, as the editor does after a change.
void BM_SaveProfiles(benchmark::State &state)
{
    TBenchFile file;
    auto list = makeList(static_cast<int>(state.range(0)));
    list->SaveToFile(file.path);
    list->Items(0)->HeaderName = "changed";
    int n = 0;
    for (auto _ : state) {
        list->Items(0)->HeaderName = "changed" + std::to_string(++n); // one real change per save
        if (!list->SaveToFile(file.path)) state.SkipWithError("save failed");
    }
}

// Saving into a new file: every section and key is written from scratch.
void BM_SaveProfilesNewFile(benchmark::State &state)
{
    TBenchFile file;
    auto list = makeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file.path);
        state.ResumeTiming();
        if (!list->SaveToFile(file.path)) state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK(BM_LoadProfiles)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProfiles)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProfilesNewFile)->Arg(1000)->Unit(benchmark::kMillisecond);
