#include "ink/engines/tesseract/TesseractEngine.h"

#include "base/InstalledData.h"
#include "ink/CtcScore.h"
#include "ink/InkRender.h"
#include "ink/InkWordLists.h"
#include "ink/engines/tesseract/TessModuleApi.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#ifndef QV_TESS_MODULE_RELPATH
#define QV_TESS_MODULE_RELPATH "../lib/quorvane/libqvtesseract.so"
#endif

namespace {

// One rendering of the ink: pen width and scale. Several renderings are read and their
// word scores averaged, which evens out how one drawing happens to look to the model.
struct TRendering {
    double PenWidth;
    double TargetHeight; // ink height in pixels after scaling
    bool Deslant;        // shear the ink upright first
};
// Tuned on the validation ink (bench/ink_accuracy.py): the upright renderings help with
// slanted script, the plain one keeps letters whose slant is part of their shape. When
// their texts disagree, the first one's is the reading: the large upright rendering reads
// the most words of letter styles kept out of training exactly (about 60%, against 55%
// for the plain one).
const TRendering kRenderings[] = {{3.5, 60, true}, {3.0, 0, false}, {2.5, 44, true}};

// The ink sheared so that its mostly-vertical strokes stand upright: the slant is the
// length-weighted mean of dx/dy over segments steeper than about 60 degrees.
TInkStrokeList Deslanted(const TInkStrokeList &strokes)
{
    double num = 0, den = 0;
    for (const auto &s : strokes)
        for (size_t i = 1; i < s.Points.size(); ++i) {
            const double dx = s.Points[i].X - s.Points[i - 1].X, dy = s.Points[i].Y - s.Points[i - 1].Y;
            if (std::fabs(dy) < 1e-9 || std::fabs(dx) > 0.6 * std::fabs(dy)) continue;
            const double w = std::fabs(dy);
            num += w * (dx / dy);
            den += w;
        }
    if (den <= 0) return strokes;
    const double slant = std::clamp(num / den, -1.0, 1.0);
    const TInkBounds b = InkBounds(strokes);
    const double mid = (b.Top + b.Bottom) / 2;
    TInkStrokeList out = strokes;
    for (auto &s : out)
        for (auto &p : s.Points) p.X -= slant * (p.Y - mid);
    return out;
}

class TTessEvidence : public IInkEvidence {
public:
    std::string Text;
    std::vector<TCtcMatrix> Matrices;

    std::string RawText() const override { return Text; }
    double Score(const std::string &word) const override
    {
        if (Matrices.empty()) return -1e9;
        double sum = 0;
        for (const auto &m : Matrices) sum += m.WordLogProb(word);
        return sum / static_cast<double>(Matrices.size());
    }
    double OwnScore() const override
    {
        double best = Score(LowerWord(Text));
        for (const auto &m : Matrices) best = std::max(best, Score(m.BestPath()));
        return best;
    }
    std::vector<std::string> Propose(const TWordIndex &index) const override
    {
        std::vector<std::string> readings{LowerWord(Text)};
        for (const auto &m : Matrices) readings.push_back(m.BestPath());
        std::sort(readings.begin(), readings.end());
        readings.erase(std::unique(readings.begin(), readings.end()), readings.end());
        std::vector<std::string> out;
        for (const std::string &r : readings) {
            if (r.empty()) continue;
            const int maxDistance = r.size() <= 3 ? 1 : r.size() <= 6 ? 2 : 3;
            for (const auto *e : index.Near(r, maxDistance)) out.push_back(e->Word);
        }
        return out;
    }
};

} // namespace

struct TTesseractEngine::TImpl {
    void *Engine = nullptr;
    QvTessCloseFn Close = nullptr;
    QvTessReadFn ReadFn = nullptr;
    QvTessFreeFn Free = nullptr;
};

TTesseractEngine::TTesseractEngine() : FImpl(std::make_unique<TImpl>()) {}

TTesseractEngine::~TTesseractEngine()
{
    // The module stays loaded: OpenMP runtimes do not take well to being unloaded.
    if (FImpl->Engine != nullptr && FImpl->Close != nullptr) FImpl->Close(FImpl->Engine);
}

std::string TTesseractEngine::ModulePath()
{
    const char *env = std::getenv("QV_TESSERACT_MODULE");
    if (env != nullptr && *env != '\0') return env;
    const QFileInfo exe(QString::fromStdString(QvExecutablePath()));
    return QFileInfo(exe.absolutePath() + "/" + QV_TESS_MODULE_RELPATH).absoluteFilePath().toStdString();
}

std::string TTesseractEngine::DataPath()
{
    const char *env = std::getenv("TESSDATA_PREFIX");
    if (env != nullptr && *env != '\0') return env;
    return "/usr/share/tesseract-ocr/5/tessdata";
}

bool TTesseractEngine::Available() const
{
    return QFileInfo::exists(QString::fromStdString(ModulePath())) &&
           QFileInfo::exists(QString::fromStdString(DataPath() + "/eng.traineddata"));
}

bool TTesseractEngine::Start(std::string &error)
{
    if (FImpl->Engine != nullptr) return true;
    if (!Available()) {
        error = "Tesseract module or language data missing";
        return false;
    }
    // Tesseract and its OpenMP runtime come with the module; the module runs each read
    // on the calling thread alone (see TessModule.cpp). The program's environment is
    // left alone, because the programs it starts inherit it.
    void *lib = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char *e = dlerror();
        error = e != nullptr ? e : "cannot load the Tesseract module";
        return false;
    }
    auto open = reinterpret_cast<QvTessOpenFn>(dlsym(lib, "qv_tess_open"));
    FImpl->Close = reinterpret_cast<QvTessCloseFn>(dlsym(lib, "qv_tess_close"));
    FImpl->ReadFn = reinterpret_cast<QvTessReadFn>(dlsym(lib, "qv_tess_read"));
    FImpl->Free = reinterpret_cast<QvTessFreeFn>(dlsym(lib, "qv_tess_free"));
    if (open == nullptr || FImpl->Close == nullptr || FImpl->ReadFn == nullptr || FImpl->Free == nullptr) {
        error = "the Tesseract module lacks its entry points";
        return false;
    }
    char err[256] = {0};
    FImpl->Engine = open(DataPath().c_str(), "eng", err, sizeof err);
    if (FImpl->Engine == nullptr) {
        error = err;
        return false;
    }
    return true;
}

std::unique_ptr<IInkEvidence> TTesseractEngine::Read(const TInkStrokeList &strokes)
{
    if (FImpl->Engine == nullptr) throw std::runtime_error("the Tesseract engine is not started");
    auto ev = std::make_unique<TTessEvidence>();
    const TInkBounds b = InkBounds(strokes);
    std::vector<std::string> texts;
    TInkStrokeList upright;
    for (const TRendering &r : kRenderings) {
        const double scale = r.TargetHeight > 0 && b.Height() > 1 ? r.TargetHeight / b.Height() : 1.0;
        if (r.Deslant && upright.empty()) upright = Deslanted(strokes);
        const QImage img = RenderInk(r.Deslant ? upright : strokes, r.PenWidth, 16, std::clamp(scale, 0.25, 4.0));
        QvTessResult res{};
        if (FImpl->ReadFn(FImpl->Engine, img.constBits(), img.width(), img.height(),
                          static_cast<int>(img.bytesPerLine()), &res) != 0)
            throw std::runtime_error("Tesseract could not read the ink");
        texts.emplace_back(res.text != nullptr ? res.text : "");
        if (res.steps > 0) ev->Matrices.emplace_back(res.probs, res.steps);
        FImpl->Free(&res);
    }
    // One rendering may misread what the others agree on (a slanted joined script read
    // before it is set upright, say): the open reading is the renderings' majority.
    ev->Text = MajorityReading(texts);
    return ev;
}
