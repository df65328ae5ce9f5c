#pragma once
// Drawing ink into images: for recognition (black on white, grey scale) and for
// looking at it (quorvane-ink render).
#include "ink/InkTypes.h"

#include <QImage>

// The strokes drawn antialiased with round caps and joins, `penWidth` pixels wide, black
// on white, scaled by `scale` and moved so that the ink has `margin` pixels on each side.
// Empty ink gives a small white image. Format: QImage::Format_Grayscale8.
QImage RenderInk(const TInkStrokeList &strokes, double penWidth = 3.0, int margin = 16, double scale = 1.0);
