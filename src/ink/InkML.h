#pragma once
// Reading and writing ink as W3C InkML: one <trace> per stroke, each point "x y t"
// (channels X, Y and T, t in milliseconds), points separated by commas. A fourth
// channel F (pen pressure, 0..1) is written where the strokes carry pressure.
#include "ink/InkTypes.h"

#include <stdexcept>
#include <string>

// A malformed or unreadable InkML file. The message names the file, the line and the
// problem: "FILE:LINE: PROBLEM" (no line when the file cannot be read at all).
class EInkMLError : public std::runtime_error {
public:
    EInkMLError(const std::string &message, int line) : std::runtime_error(message), Line(line) {}
    int Line;
};

// Parses InkML text; `name` is used in messages. Throws EInkMLError.
TInkStrokeList ParseInkML(const std::string &text, const std::string &name);
// Reads an InkML file. Throws EInkMLError.
TInkStrokeList ReadInkMLFile(const std::string &path);
// The InkML text of the strokes; canvas width/height go into an annotation when > 0.
std::string InkMLText(const TInkStrokeList &strokes, int canvasWidth = 0, int canvasHeight = 0);
// Writes the file whole (temporary file and rename). Throws std::runtime_error.
void WriteInkMLFile(const std::string &path, const TInkStrokeList &strokes, int canvasWidth = 0, int canvasHeight = 0);
