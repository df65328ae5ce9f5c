#pragma once
// The C interface of the Tesseract module (libqvtesseract.so). The program loads the
// module with dlopen only after it has limited OpenMP to one thread, because the OpenMP
// runtime that Tesseract pulls in reads OMP_THREAD_LIMIT once, when it is loaded.
#ifdef __cplusplus
extern "C" {
#endif

// Per-timestep probabilities are folded into this alphabet: index 0 is the CTC blank,
// 1..26 the letters a..z (upper and lower case added together), 27..36 the digits.
enum { QV_TESS_SYMBOLS = 37 };

typedef struct QvTessResult {
    char *text;   // Tesseract's own reading (UTF-8, may be empty)
    int steps;    // number of timesteps
    float *probs; // steps * QV_TESS_SYMBOLS probabilities, row by row
} QvTessResult;

// Starts an engine; null on failure with a message in err.
typedef void *(*QvTessOpenFn)(const char *datapath, const char *language, char *err, int errlen);
typedef void (*QvTessCloseFn)(void *engine);
// Reads an 8-bit grey image holding one word; 0 on success.
typedef int (*QvTessReadFn)(void *engine, const unsigned char *grey, int width, int height, int bytesPerLine,
                            QvTessResult *out);
typedef void (*QvTessFreeFn)(QvTessResult *result);

#ifdef __cplusplus
}
#endif
