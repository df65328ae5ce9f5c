#pragma once
// The Tesseract engine: the ink is drawn into images and read by Tesseract's LSTM model
// in single-word mode, in several renderings; their per-timestep letter probabilities
// score listed words (CTC), and the text most renderings agree on (else the first
// rendering's) is the open-vocabulary reading. Tesseract itself lives in a module
// (libqvtesseract.so) loaded at Start, after OpenMP has been limited to one thread.
#include "ink/IInkRecognizerEngine.h"

class TTesseractEngine : public IInkRecognizerEngine {
public:
    TTesseractEngine();
    ~TTesseractEngine() override;
    std::string Name() const override { return "tesseract"; }
    bool Available() const override;
    bool Start(std::string &error) override;
    std::unique_ptr<IInkEvidence> Read(const TInkStrokeList &strokes) override;

    // The module file and the language data folder this engine uses.
    static std::string ModulePath();
    static std::string DataPath();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
