#include "ink/engines/trajectory/VectorState.h"

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

__attribute__((target("avx"))) void VZeroUpper() { __builtin_ia32_vzeroupper(); }

const bool kHaveAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

} // namespace

void ClearUpperVectorState()
{
    if (kHaveAvx) VZeroUpper();
}

#else

void ClearUpperVectorState() {}

#endif
