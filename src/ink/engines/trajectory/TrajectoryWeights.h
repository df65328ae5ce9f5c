#pragma once
// The trajectory network's weights file ("trajectory.qvw"), as the trainer writes it
// (export_weights in tools/inkmodel/model.py). All numbers little-endian:
//   8 bytes   magic "QVTRAJ\0\0"
//   uint32    format version (1)
//   uint32    features per point, conv channels c1, c2, c3, LSTM hidden size H,
//             LSTM layers, classes
//   uint32    number of tensors N
//   N times:  uint32 name length, name (UTF-8), uint32 dims, uint32 size per dim,
//             float32 values in row-major order
// Tensors, in this order: conv{1,2,3}.weight (out, in, 5), conv{1,2,3}.bias (out); for
// each layer L and direction D in (fwd, bwd): lstm.L.D.w_ih (4H, in), lstm.L.D.w_hh
// (4H, H), lstm.L.D.b (4H; input and hidden biases added), gates in the order i, f, g, o;
// out.weight (classes, 2H), out.bias (classes).
#include <stdexcept>
#include <string>
#include <vector>

struct TTrajectoryConfig {
    int Features = 0;
    int C1 = 0, C2 = 0, C3 = 0;
    int Hidden = 0;
    int Layers = 0;
    int Classes = 0;
};

struct TTrajectoryTensor {
    std::string Name;
    std::vector<int> Shape;
    std::vector<float> Values; // row-major
};

struct TTrajectoryWeights {
    TTrajectoryConfig Config;
    std::vector<TTrajectoryTensor> Tensors; // in file order
    // The named tensor; throws std::out_of_range when there is none.
    const TTrajectoryTensor &Tensor(const std::string &name) const;
};

// A weights file that cannot be read or does not hold what the program expects. The
// message is "FILE: PROBLEM", e.g. ".../trajectory.qvw: truncated: tensor "out.bias" needs
// 148 bytes at offset 2514364, the file has 2514400".
class ETrajectoryWeightsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr unsigned kTrajectoryWeightsVersion = 1;
constexpr int kTrajectoryClasses = 37; // CTC blank, a-z, 0-9

// Reads a weights file and checks everything: the magic and the version; a configuration
// this program runs (8 features per point, 37 classes, sizes within bounds); every tensor
// by name, order and shape as the configuration requires; finite values; nothing after
// the last tensor. Throws ETrajectoryWeightsError.
TTrajectoryWeights ReadTrajectoryWeights(const std::string &path);

// The same checks except the values themselves, which are skipped (a few small reads);
// answers the configuration. Throws ETrajectoryWeightsError.
TTrajectoryConfig CheckTrajectoryWeightsFile(const std::string &path);
