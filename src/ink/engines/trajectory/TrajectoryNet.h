#pragma once
// The trajectory network's forward pass, as the trainer's TrajectoryNet computes it
// (tools/inkmodel/model.py): three 1D convolutions over the per-point features (kernel 5,
// padding 2, strides 1, 2, 2), each followed by ReLU; bidirectional LSTM layers (gates
// i, f, g, o); a linear layer to the classes; log-softmax. Time is subsampled by 4.
//
// All products are plain loops over contiguous float rows, with the weights repacked at
// construction into panels of 16 outputs so that the compiler vectorizes the inner loops
// (for the baseline x86-64 instruction set and, chosen at run time where the processor
// has them, AVX2 and FMA); each LSTM layer's input projections are one matrix product
// over all time steps, and only the recurrent part runs step by step.
#include "ink/engines/trajectory/TrajectoryWeights.h"

#include <memory>
#include <vector>

class TTrajectoryNet {
public:
    // Takes the weights (as ReadTrajectoryWeights gives them) into its own layout. Throws
    // std::invalid_argument, std::out_of_range for a missing or wrongly sized tensor.
    explicit TTrajectoryNet(const TTrajectoryWeights &weights);
    ~TTrajectoryNet();
    TTrajectoryNet(const TTrajectoryNet &) = delete;
    TTrajectoryNet &operator=(const TTrajectoryNet &) = delete;

    const TTrajectoryConfig &Config() const { return FConfig; }

    // Output time steps for `points` input points.
    static int OutputSteps(int points);

    // Log-probabilities of the classes (0 = CTC blank, 1-26 = a-z, 27-36 = 0-9) per output
    // step: OutputSteps(points) rows of Config().Classes values, row-major, for `points`
    // rows of kTrajectoryFeatures features. Empty for no points. May run on several
    // threads at once (scratch space is per call).
    std::vector<float> Forward(const float *features, int points) const;

    struct TLayers; // the weights in the products' layout

private:
    TTrajectoryConfig FConfig;
    std::unique_ptr<const TLayers> FLayers;
};
