#pragma once
// The editor window's background: header with the product name, the three section panels,
// the scales around the knobs, and the recesses that the read-outs and buttons sit in.

#include "tools/artwork/Canvas.h"

namespace artwork
{

void paintBackground(const Canvas& canvas);

} // namespace artwork
