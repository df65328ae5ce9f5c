#pragma once
// Clears the upper parts of the vector registers (vzeroupper) where the processor has
// them; does nothing elsewhere. Some C library routines (glibc 2.36's AVX-512 memcpy and
// memset, for one) return with those parts still marked in use, and until the next
// vzeroupper every scalar floating point operation pays for it: exp and fma ran about
// ten times slower after a large copy. Call it before scalar float work that follows
// allocations or copies.
void ClearUpperVectorState();
