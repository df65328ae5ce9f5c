#include "ink/engines/trajectory/TrajectoryNet.h"

#include "ink/engines/trajectory/TrajectoryFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace {

constexpr int kPanel = 16;   // outputs per packed panel: the width of the vectorized inner loops
constexpr int kKernel = 5;   // convolution kernel width
constexpr int kPad = 2;      // convolution padding at each end

int Panels(int n) { return (n + kPanel - 1) / kPanel; }

} // namespace

// A weight matrix W (outputs x inputs) stored for C = A W^T + bias: panels of kPanel
// outputs, each holding, input by input, the kPanel weights of its outputs (zeros past
// the last output).
struct TTrajectoryNet::TPacked {
    int Outputs = 0;
    int Inputs = 0;
    std::vector<float> Data;  // Panels(Outputs) x Inputs x kPanel
    std::vector<float> Bias;  // Panels(Outputs) x kPanel

    // `w(o, i)` gives the weight of output o for input i; `bias` may be null (zeros).
    template <class TWeight>
    TPacked(int outputs, int inputs, TWeight w, const float *bias)
        : Outputs(outputs), Inputs(inputs),
          Data(static_cast<size_t>(Panels(outputs)) * static_cast<size_t>(inputs) * kPanel, 0.0f),
          Bias(static_cast<size_t>(Panels(outputs)) * kPanel, 0.0f)
    {
        for (int o = 0; o < outputs; ++o) {
            const size_t panel = static_cast<size_t>(o / kPanel), lane = static_cast<size_t>(o % kPanel);
            for (int i = 0; i < inputs; ++i)
                Data[(panel * static_cast<size_t>(inputs) + static_cast<size_t>(i)) * kPanel + lane] = w(o, i);
            if (bias != nullptr) Bias[static_cast<size_t>(o)] = bias[o];
        }
    }
    const float *Panel(int p) const { return Data.data() + static_cast<size_t>(p) * static_cast<size_t>(Inputs) * kPanel; }
};

namespace {

// Four rows of C for one panel: c[r][j] = init[j] + sum_k a[r][k] * panel[k][j]. The
// loops over j have a fixed length, which lets the compiler turn them into vector
// operations without reordering any sum.
void PanelRows4(const float *__restrict a, size_t lda, int k, const float *__restrict panel, const float *init,
                float *c, size_t ldc, int ncols, bool relu)
{
    float c0[kPanel], c1[kPanel], c2[kPanel], c3[kPanel];
    for (int j = 0; j < kPanel; ++j) c0[j] = c1[j] = c2[j] = c3[j] = init[j];
    const float *a0 = a, *a1 = a + lda, *a2 = a + 2 * lda, *a3 = a + 3 * lda;
    for (int i = 0; i < k; ++i) {
        const float *b = panel + static_cast<size_t>(i) * kPanel;
        const float x0 = a0[i], x1 = a1[i], x2 = a2[i], x3 = a3[i];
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

// One row of C for one panel; `init` and `c` may be the same place.
void PanelRow(const float *__restrict a, int k, const float *__restrict panel, const float *init, float *c, int ncols,
              bool relu)
{
    float c0[kPanel];
    for (int j = 0; j < kPanel; ++j) c0[j] = init[j];
    for (int i = 0; i < k; ++i) {
        const float *b = panel + static_cast<size_t>(i) * kPanel;
        const float x0 = a[i];
        for (int j = 0; j < kPanel; ++j) c0[j] += x0 * b[j];
    }
    for (int j = 0; j < ncols; ++j) c[j] = relu ? std::max(c0[j], 0.0f) : c0[j];
}

float Sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// C (m x w.Outputs, row stride ldc) = A (m x w.Inputs, row stride lda) W^T + bias,
// optionally followed by ReLU.
template <class TPackedMatrix>
void Product(const float *a, size_t lda, int m, const TPackedMatrix &w, float *c, size_t ldc, bool relu)
{
    for (int p = 0; p < Panels(w.Outputs); ++p) {
        const int ncols = std::min(kPanel, w.Outputs - p * kPanel);
        const float *panel = w.Panel(p);
        const float *bias = w.Bias.data() + static_cast<size_t>(p) * kPanel;
        float *cp = c + static_cast<size_t>(p) * kPanel;
        int r = 0;
        for (; r + 4 <= m; r += 4)
            PanelRows4(a + static_cast<size_t>(r) * lda, lda, w.Inputs, panel, bias, cp + static_cast<size_t>(r) * ldc,
                       ldc, ncols, relu);
        for (; r < m; ++r)
            PanelRow(a + static_cast<size_t>(r) * lda, w.Inputs, panel, bias, cp + static_cast<size_t>(r) * ldc, ncols,
                     relu);
    }
}

} // namespace

TTrajectoryNet::TTrajectoryNet(const TTrajectoryWeights &weights) : FConfig(weights.Config)
{
    const TTrajectoryConfig &c = FConfig;
    const int in[3] = {c.Features, c.C1, c.C2}, out[3] = {c.C1, c.C2, c.C3};
    for (int i = 0; i < 3; ++i) {
        // A convolution is a product with the 5 input rows around each output step laid
        // side by side: input (kk * in + ch) of output o is weight (o, ch, kk).
        const std::string name = "conv" + std::to_string(i + 1);
        const float *w = weights.Tensor(name + ".weight").Values.data();
        const int cin = in[i];
        FConv.emplace_back(
            out[i], kKernel * cin,
            [&](int o, int x) { return w[(static_cast<size_t>(o) * cin + static_cast<size_t>(x % cin)) * kKernel + x / cin]; },
            weights.Tensor(name + ".bias").Values.data());
    }
    const int h = c.Hidden, g = 4 * h;
    for (int layer = 0; layer < c.Layers; ++layer) {
        const std::string p = "lstm." + std::to_string(layer) + ".";
        const int inputs = layer == 0 ? c.C3 : 2 * h;
        const float *wf = weights.Tensor(p + "fwd.w_ih").Values.data();
        const float *wb = weights.Tensor(p + "bwd.w_ih").Values.data();
        std::vector<float> bias = weights.Tensor(p + "fwd.b").Values;
        const std::vector<float> &bb = weights.Tensor(p + "bwd.b").Values;
        bias.insert(bias.end(), bb.begin(), bb.end());
        FInput.emplace_back(
            2 * g, inputs,
            [&](int o, int x) {
                return o < g ? wf[static_cast<size_t>(o) * inputs + x] : wb[static_cast<size_t>(o - g) * inputs + x];
            },
            bias.data());
        for (const char *d : {"fwd", "bwd"}) {
            const float *wh = weights.Tensor(p + d + ".w_hh").Values.data();
            FRecur.emplace_back(g, h, [&](int o, int x) { return wh[static_cast<size_t>(o) * h + x]; }, nullptr);
        }
    }
    const float *wo = weights.Tensor("out.weight").Values.data();
    FOut.emplace_back(
        c.Classes, 2 * h, [&](int o, int x) { return wo[static_cast<size_t>(o) * 2 * h + x]; },
        weights.Tensor("out.bias").Values.data());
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
    const TTrajectoryConfig &c = FConfig;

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
        Product(x.data(), static_cast<size_t>(strides[i]) * static_cast<size_t>(cin), outSteps, FConv[static_cast<size_t>(i)],
                y.data() + static_cast<size_t>(pad) * static_cast<size_t>(cout), static_cast<size_t>(cout), true);
        x.swap(y);
        steps = outSteps;
    }

    // LSTM layers: the input projections of both directions for all steps in one
    // product, then the recurrent part step by step.
    const int h = c.Hidden, g = 4 * h;
    const size_t gPadded = static_cast<size_t>(Panels(g)) * kPanel;
    const size_t T = static_cast<size_t>(steps);
    int width = c.C3;
    std::vector<float> gates(T * static_cast<size_t>(2 * g));
    std::vector<float> gate(gPadded), cell(static_cast<size_t>(h)), hidden(static_cast<size_t>(h));
    for (int layer = 0; layer < c.Layers; ++layer) {
        Product(x.data(), static_cast<size_t>(width), steps, FInput[static_cast<size_t>(layer)], gates.data(),
                static_cast<size_t>(2 * g), false);
        std::vector<float> y(T * static_cast<size_t>(2 * h));
        for (int dir = 0; dir < 2; ++dir) {
            const TPacked &recur = FRecur[static_cast<size_t>(2 * layer + dir)];
            std::fill(cell.begin(), cell.end(), 0.0f);
            std::fill(hidden.begin(), hidden.end(), 0.0f);
            for (size_t s = 0; s < T; ++s) {
                const size_t t = dir == 0 ? s : T - 1 - s;
                const float *in = gates.data() + t * static_cast<size_t>(2 * g) + static_cast<size_t>(dir * g);
                std::copy(in, in + g, gate.begin());
                if (s > 0)
                    for (int p = 0; p < Panels(g); ++p) {
                        float *gp = gate.data() + static_cast<size_t>(p) * kPanel;
                        PanelRow(hidden.data(), h, recur.Panel(p), gp, gp, kPanel, false);
                    }
                float *out = y.data() + t * static_cast<size_t>(2 * h) + static_cast<size_t>(dir * h);
                for (int j = 0; j < h; ++j) {
                    const float ig = Sigmoid(gate[static_cast<size_t>(j)]);
                    const float fg = Sigmoid(gate[static_cast<size_t>(h + j)]);
                    const float gg = std::tanh(gate[static_cast<size_t>(2 * h + j)]);
                    const float og = Sigmoid(gate[static_cast<size_t>(3 * h + j)]);
                    const float cj = fg * cell[static_cast<size_t>(j)] + ig * gg;
                    cell[static_cast<size_t>(j)] = cj;
                    hidden[static_cast<size_t>(j)] = og * std::tanh(cj);
                    out[j] = hidden[static_cast<size_t>(j)];
                }
            }
        }
        x.swap(y);
        width = 2 * h;
    }

    // Linear layer and log-softmax per step.
    const size_t k = static_cast<size_t>(c.Classes);
    std::vector<float> logits(T * k);
    Product(x.data(), static_cast<size_t>(width), steps, FOut.front(), logits.data(), k, false);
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
