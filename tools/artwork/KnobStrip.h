#pragma once
// A knob's film strip: one picture per position, top to bottom from the minimum to the
// maximum, each painted over the part of the background the knob covers, so the strip is
// opaque and fits the window seamlessly.

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Layout.h"

namespace artwork
{

// `strip` must be knob.width wide and frames * knob.height high.
void paintKnobStrip(const Canvas& strip, const Canvas& background, const Box& knob, int frames);

} // namespace artwork
