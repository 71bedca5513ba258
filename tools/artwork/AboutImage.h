#pragma once
// The about screen, shown over the whole editor window when the logo is clicked.

#include "tools/artwork/Canvas.h"

namespace artwork
{

void paintAbout(const Canvas& canvas);

} // namespace artwork
