#include "ink/engines/trajectory/TrajectoryNet.h"

#include "ink/engines/trajectory/TrajectoryFeatures.h"
#include "ink/engines/trajectory/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPanel = 16;     // outputs per packed panel: the width of the vectorized inner loops
constexpr int kWidePanel = 64; // the same for matrix-vector products
constexpr int kKernel = 5;     // convolution kernel width
constexpr int kPad = 2;        // convolution padding at each end

// A weight matrix W (outputs x inputs) stored for C = A W^T + bias: panels of `Width`
// outputs, each holding, input by input, the Width weights of its outputs (zeros past
// the last output).
struct TPacked {
    int Outputs = 0;
    int Inputs = 0;
    int Width = kPanel;
    std::vector<float> Data; // Panels() x Inputs x Width
    std::vector<float> Bias; // Panels() x Width

    // `w(o, i)` gives the weight of output o for input i; `bias` may be null (zeros).
    template <class TWeight>
    TPacked(int outputs, int inputs, TWeight w, const float *bias, int width = kPanel)
        : Outputs(outputs),
          Inputs(inputs),
          Width(width),
          Data(static_cast<size_t>(Panels()) * static_cast<size_t>(inputs) * static_cast<size_t>(width), 0.0f),
          Bias(static_cast<size_t>(Panels()) * static_cast<size_t>(width), 0.0f)
    {
        for (int o = 0; o < outputs; ++o) {
            const size_t panel = static_cast<size_t>(o / width), lane = static_cast<size_t>(o % width);
            for (int i = 0; i < inputs; ++i)
                Data[(panel * static_cast<size_t>(inputs) + static_cast<size_t>(i)) * static_cast<size_t>(width) +
                     lane] = w(o, i);
            if (bias != nullptr) Bias[static_cast<size_t>(o)] = bias[o];
        }
    }
    int Panels() const { return (Outputs + Width - 1) / Width; }
    // Outputs rounded up to whole panels.
    int PaddedOutputs() const { return Panels() * Width; }
    const float *Panel(int p) const
    {
        return Data.data() + static_cast<size_t>(p) * static_cast<size_t>(Inputs) * static_cast<size_t>(Width);
    }
};

} // namespace

struct TTrajectoryNet::TLayers {
    std::vector<TPacked> Conv;  // 3 convolutions
    std::vector<TPacked> Input; // per layer: both directions' input projections, fwd then bwd
    std::vector<TPacked> Recur; // per layer and direction (fwd, bwd)
    std::vector<TPacked> Out;   // the linear layer (one)
};

namespace {

// The kernels below are inlined into the forward pass, which is compiled once per
// instruction set (see QV_CLONES).
#define QV_KERNEL inline __attribute__((always_inline))
// Loops over a panel's lanes are unrolled whole, so that the sums stay in registers.
#define QV_UNROLL _Pragma("GCC unroll 64")

// Four rows of C for one panel: c[r][j] = init[j] + sum_k a[r][k] * panel[k][j]. The
// loops over j have a fixed length, which lets the compiler turn them into vector
// operations without reordering any sum.
QV_KERNEL void PanelRows4(const float *__restrict a, size_t lda, int k, const float *__restrict panel,
                          const float *init, float *c, size_t ldc, int ncols, bool relu)
{
    float c0[kPanel], c1[kPanel], c2[kPanel], c3[kPanel];
    QV_UNROLL
    for (int j = 0; j < kPanel; ++j) c0[j] = c1[j] = c2[j] = c3[j] = init[j];
    const float *a0 = a, *a1 = a + lda, *a2 = a + 2 * lda, *a3 = a + 3 * lda;
    for (int i = 0; i < k; ++i) {
        const float *b = panel + static_cast<size_t>(i) * kPanel;
        const float x0 = a0[i], x1 = a1[i], x2 = a2[i], x3 = a3[i];
        QV_UNROLL
        for (int j = 0; j < kPanel; ++j) {
            c0[j] += x0 * b[j];
            c1[j] += x1 * b[j];
            c2[j] += x2 * b[j];
            c3[j] += x3 * b[j];
        }
    }
    float *rows[4] = {c, c + ldc, c + 2 * ldc, c + 3 * ldc};
    const float *acc[4] = {c0, c1, c2, c3};
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < ncols; ++j) rows[r][j] = relu ? std::max(acc[r][j], 0.0f) : acc[r][j];
}

// One row of C for one panel of W lanes; `init` and `c` may be the same place.
template <int W>
QV_KERNEL void PanelRow(const float *__restrict a, int k, const float *__restrict panel, const float *init, float *c,
                        int ncols, bool relu)
{
    float c0[W];
    QV_UNROLL
    for (int j = 0; j < W; ++j) c0[j] = init[j];
    for (int i = 0; i < k; ++i) {
        const float *b = panel + static_cast<size_t>(i) * W;
        const float x0 = a[i];
        QV_UNROLL
        for (int j = 0; j < W; ++j) c0[j] += x0 * b[j];
    }
    for (int j = 0; j < ncols; ++j) c[j] = relu ? std::max(c0[j], 0.0f) : c0[j];
}

// C (m x w.Outputs, row stride ldc) = A (m x w.Inputs, row stride lda) W^T + bias,
// optionally followed by ReLU.
QV_KERNEL void Product(const float *a, size_t lda, int m, const TPacked &w, float *c, size_t ldc, bool relu)
{
    for (int p = 0; p < w.Panels(); ++p) {
        const int ncols = std::min(kPanel, w.Outputs - p * kPanel);
        const float *panel = w.Panel(p);
        const float *bias = w.Bias.data() + static_cast<size_t>(p) * kPanel;
        float *cp = c + static_cast<size_t>(p) * kPanel;
        int r = 0;
        for (; r + 4 <= m; r += 4)
            PanelRows4(a + static_cast<size_t>(r) * lda, lda, w.Inputs, panel, bias, cp + static_cast<size_t>(r) * ldc,
                       ldc, ncols, relu);
        for (; r < m; ++r)
            PanelRow<kPanel>(a + static_cast<size_t>(r) * lda, w.Inputs, panel, bias, cp + static_cast<size_t>(r) * ldc,
                             ncols, relu);
    }
}

// g (one row of w.PaddedOutputs()) = init + W h, for W packed kWidePanel wide: as many
// independent sums as the vector registers hold, so that the vector units need not wait
// for the previous addition in a product with a single row.
QV_KERNEL void MatrixVector(const float *h, const TPacked &w, const float *init, float *g)
{
    for (int p = 0; p < w.Panels(); ++p)
        PanelRow<kWidePanel>(h, w.Inputs, w.Panel(p), init + static_cast<size_t>(p) * kWidePanel,
                             g + static_cast<size_t>(p) * kWidePanel, kWidePanel, false);
}

// Beyond +-40 the result is 1, or below 5e-18, either way; the bound keeps exp away from
// results that underflow, which take its slow path.
QV_KERNEL float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-std::clamp(x, -40.0f, 40.0f))); }

// The C library's tanhf is slow here (about 20 ns a call); exp is not. Beyond +-20 the
// result is +-1 in float; elsewhere it stays within about 1e-7 of tanh.
QV_KERNEL float Tanh(float x) { return 1.0f - 2.0f / (std::exp(2.0f * std::clamp(x, -20.0f, 20.0f)) + 1.0f); }

// The forward pass is compiled for the baseline instruction set and for AVX2 with FMA.
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define QV_CLONES
#endif

// The forward pass; the program picks the variant the processor runs, once, when it is
// loaded.
QV_CLONES std::vector<float> Run(const TTrajectoryNet::TLayers &net, const TTrajectoryConfig &c, const float *features,
                                 int points)
{
    // Convolutions: each input is held with kPad zero rows before and after, so that the
    // kKernel rows an output step reads lie side by side in memory.
    const int strides[3] = {1, 2, 2};
    const int widths[4] = {c.Features, c.C1, c.C2, c.C3};
    int steps = points;
    std::vector<float> x(static_cast<size_t>(steps + 2 * kPad) * static_cast<size_t>(c.Features), 0.0f);
    std::copy(features, features + static_cast<size_t>(points) * kTrajectoryFeatures,
              x.begin() + static_cast<std::ptrdiff_t>(kPad * c.Features));
    for (int i = 0; i < 3; ++i) {
        const int cin = widths[i], cout = widths[i + 1];
        const int outSteps = (steps - 1) / strides[i] + 1;
        const int pad = i < 2 ? kPad : 0;
        std::vector<float> y(static_cast<size_t>(outSteps + 2 * pad) * static_cast<size_t>(cout), 0.0f);
        Product(x.data(), static_cast<size_t>(strides[i]) * static_cast<size_t>(cin), outSteps,
                net.Conv[static_cast<size_t>(i)], y.data() + static_cast<size_t>(pad) * static_cast<size_t>(cout),
                static_cast<size_t>(cout), true);
        x.swap(y);
        steps = outSteps;
    }

    // LSTM layers: the input projections of both directions for all steps in one
    // product, then the recurrent part step by step.
    const int h = c.Hidden, g = 4 * h;
    const size_t T = static_cast<size_t>(steps);
    int width = c.C3;
    // Slack for the recurrent product, which reads whole panels of a step's row.
    const size_t padded = static_cast<size_t>(net.Recur.front().PaddedOutputs());
    std::vector<float> gates(T * static_cast<size_t>(2 * g) + padded);
    std::vector<float> gate(padded), cell(static_cast<size_t>(h));
    for (int layer = 0; layer < c.Layers; ++layer) {
        Product(x.data(), static_cast<size_t>(width), steps, net.Input[static_cast<size_t>(layer)], gates.data(),
                static_cast<size_t>(2 * g), false);
        std::vector<float> y(T * static_cast<size_t>(2 * h));
        ClearUpperVectorState();
        for (int dir = 0; dir < 2; ++dir) {
            const TPacked &recur = net.Recur[static_cast<size_t>(2 * layer + dir)];
            const float *hidden = nullptr; // the previous step's output
            for (size_t s = 0; s < T; ++s) {
                const size_t t = dir == 0 ? s : T - 1 - s;
                const float *pre = gates.data() + t * static_cast<size_t>(2 * g) + static_cast<size_t>(dir * g);
                if (hidden != nullptr) {
                    MatrixVector(hidden, recur, pre, gate.data());
                    pre = gate.data();
                }
                float *out = y.data() + t * static_cast<size_t>(2 * h) + static_cast<size_t>(dir * h);
                for (int j = 0; j < h; ++j) {
                    const float ig = Sigmoid(pre[j]);
                    const float fg = Sigmoid(pre[h + j]);
                    const float gg = Tanh(pre[2 * h + j]);
                    const float og = Sigmoid(pre[3 * h + j]);
                    // The first step's cell state is zero.
                    const float cj = hidden != nullptr ? fg * cell[static_cast<size_t>(j)] + ig * gg : ig * gg;
                    cell[static_cast<size_t>(j)] = cj;
                    out[j] = og * Tanh(cj);
                }
                hidden = out;
            }
        }
        x.swap(y);
        width = 2 * h;
    }

    // Linear layer and log-softmax per step.
    const size_t k = static_cast<size_t>(c.Classes);
    std::vector<float> logits(T * k);
    Product(x.data(), static_cast<size_t>(width), steps, net.Out.front(), logits.data(), k, false);
    ClearUpperVectorState();
    for (size_t t = 0; t < T; ++t) {
        float *row = logits.data() + t * k;
        const float mx = *std::max_element(row, row + k);
        double sum = 0;
        for (size_t j = 0; j < k; ++j) sum += std::exp(static_cast<double>(row[j] - mx));
        const float lse = static_cast<float>(std::log(sum));
        for (size_t j = 0; j < k; ++j) row[j] = row[j] - mx - lse;
    }
    return logits;
}

} // namespace

TTrajectoryNet::TTrajectoryNet(const TTrajectoryWeights &weights) : FConfig(weights.Config)
{
    const TTrajectoryConfig &c = FConfig;
    if (c.Features != kTrajectoryFeatures || c.Classes <= 0 || c.C1 <= 0 || c.C2 <= 0 || c.C3 <= 0 || c.Hidden <= 0 ||
        c.Layers <= 0)
        throw std::invalid_argument("trajectory network: configuration not usable");
    // The tensor's values, which must number `count` (guards the products against weights
    // that did not come through ReadTrajectoryWeights's checks).
    const auto values = [&](const std::string &name, size_t count) -> const float * {
        const TTrajectoryTensor &t = weights.Tensor(name);
        if (t.Values.size() != count)
            throw std::invalid_argument("trajectory network: tensor \"" + name + "\" has " +
                                        std::to_string(t.Values.size()) + " values, expected " + std::to_string(count));
        return t.Values.data();
    };
    auto layersOwner = std::make_unique<TLayers>();
    TLayers &layers = *layersOwner;
    const int in[3] = {c.Features, c.C1, c.C2}, out[3] = {c.C1, c.C2, c.C3};
    for (int i = 0; i < 3; ++i) {
        // A convolution is a product with the kKernel input rows around each output step
        // laid side by side: input (kk * in + ch) of output o is weight (o, ch, kk).
        const std::string name = "conv" + std::to_string(i + 1);
        const int cin = in[i];
        const float *w = values(name + ".weight", static_cast<size_t>(out[i]) * static_cast<size_t>(cin) * kKernel);
        layers.Conv.emplace_back(
            out[i], kKernel * cin,
            [&](int o, int x) {
                return w[(static_cast<size_t>(o) * static_cast<size_t>(cin) + static_cast<size_t>(x % cin)) * kKernel +
                         static_cast<size_t>(x / cin)];
            },
            values(name + ".bias", static_cast<size_t>(out[i])));
    }
    const int h = c.Hidden, g = 4 * h;
    for (int layer = 0; layer < c.Layers; ++layer) {
        const std::string p = "lstm." + std::to_string(layer) + ".";
        const size_t inputs = static_cast<size_t>(layer == 0 ? c.C3 : 2 * h);
        const size_t gates = static_cast<size_t>(g);
        const float *wf = values(p + "fwd.w_ih", gates * inputs);
        const float *wb = values(p + "bwd.w_ih", gates * inputs);
        const float *bf = values(p + "fwd.b", gates), *bb = values(p + "bwd.b", gates);
        std::vector<float> bias(bf, bf + gates);
        bias.insert(bias.end(), bb, bb + gates);
        layers.Input.emplace_back(
            2 * g, static_cast<int>(inputs),
            [&](int o, int x) {
                return o < g ? wf[static_cast<size_t>(o) * inputs + static_cast<size_t>(x)]
                             : wb[static_cast<size_t>(o - g) * inputs + static_cast<size_t>(x)];
            },
            bias.data());
        for (const char *d : {"fwd", "bwd"}) {
            const float *wh = values(p + d + ".w_hh", gates * static_cast<size_t>(h));
            layers.Recur.emplace_back(
                g, h,
                [&](int o, int x) {
                    return wh[static_cast<size_t>(o) * static_cast<size_t>(h) + static_cast<size_t>(x)];
                },
                nullptr, kWidePanel);
        }
    }
    const float *wo = values("out.weight", static_cast<size_t>(c.Classes) * static_cast<size_t>(2 * h));
    layers.Out.emplace_back(
        c.Classes, 2 * h,
        [&](int o, int x) { return wo[static_cast<size_t>(o) * static_cast<size_t>(2 * h) + static_cast<size_t>(x)]; },
        values("out.bias", static_cast<size_t>(c.Classes)));
    FLayers = std::move(layersOwner);
}

TTrajectoryNet::~TTrajectoryNet() = default;

int TTrajectoryNet::OutputSteps(int points)
{
    if (points <= 0) return 0;
    int n = points;
    for (int i = 0; i < 2; ++i) n = (n - 1) / 2 + 1;
    return n;
}

std::vector<float> TTrajectoryNet::Forward(const float *features, int points) const
{
    if (points <= 0) return {};
    return Run(*FLayers, FConfig, features, points);
}
