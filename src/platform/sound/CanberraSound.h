#pragma once
// The error sound, played through libcanberra without waiting.
#include "platform/sound/IErrorSound.h"

struct ca_context;

class TCanberraSound : public IErrorSound {
public:
    TCanberraSound();
    ~TCanberraSound() override;
    TCanberraSound(const TCanberraSound &) = delete;
    TCanberraSound &operator=(const TCanberraSound &) = delete;

    // Plays the file; silent when it cannot be played (no file, no sound device).
    void Play(const std::string &file) override;

private:
    ca_context *FContext = nullptr;
};
