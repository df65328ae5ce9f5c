#pragma once
// Process set-up for the recognizer engines; call first thing in main.
//
// Tesseract parallelizes with OpenMP and asks for several threads itself, which only
// costs time on single words (and a lot of it on a busy machine). Only the OpenMP
// thread limit caps that, and the runtime reads it from the environment once, when it
// is loaded: before main, since Qt's own dependencies load it. So when OMP_THREAD_LIMIT
// is not set, the program executes itself again with OMP_THREAD_LIMIT=1; in the new
// process the variable is removed again once the runtime has read it, so that the
// programs the launcher starts do not inherit it. A limit the user set is kept.
// Returns normally (in the new process, or when the re-execution fails).
void PrepareInkProcess(char **argv);
