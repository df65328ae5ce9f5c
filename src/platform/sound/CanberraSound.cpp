#include "CanberraSound.h"

#include <canberra.h>

TCanberraSound::TCanberraSound() = default;

TCanberraSound::~TCanberraSound()
{
    if (FContext) ca_context_destroy(FContext);
}

void TCanberraSound::Play(const std::string &file)
{
    if (file.empty()) return;
    // Created on first use, so a program that never fails never opens the sound system.
    if (!FContext && ca_context_create(&FContext) != CA_SUCCESS) {
        FContext = nullptr;
        return;
    }
    ca_context_play(FContext, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "never",
                    nullptr);
}
