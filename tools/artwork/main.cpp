// tarvello-artwork OUTDIR: renders the editor's images into OUTDIR. The committed copies in
// resources/images/ come from this program; run it again after changing the artwork.

#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/artwork/AboutImage.h"
#include "tools/artwork/Background.h"
#include "tools/artwork/KnobStrip.h"
#include "tools/artwork/Layout.h"
#include "tools/artwork/PngWriter.h"

namespace
{

// The background must be painted before the strips, because each strip copies the area behind its
// knob from it. A failure throws and leaves the images written so far in place.
void renderAll(const std::filesystem::path& outDir)
{
    using namespace artwork;
    std::filesystem::create_directories(outDir);

    const Canvas background(window.width, window.height);
    paintBackground(background);
    writePng(background.surface(), outDir / "background.png");

    // Knobs and file names are paired by index, so both lists must keep the same order.
    const Box knobs[] = {frequencyKnob, gainKnob};
    const char* files[] = {"knob_frequency.png", "knob_gain.png"};
    for (int i = 0; i < 2; ++i)
    {
        // For 101 frames of 100 by 100 pixels this is 100 wide and 10100 high.
        const Canvas strip(knobs[i].width, knobs[i].height * knobFrames);
        paintKnobStrip(strip, background, knobs[i], knobFrames);
        writePng(strip.surface(), outDir / files[i]);
    }

    const Canvas about(window.width, window.height);
    paintAbout(about);
    writePng(about.surface(), outDir / "about.png");
}

} // namespace

// Exits with 2 for a wrong number of arguments, 1 when rendering throws a standard exception, and
// 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTDIR\n  renders the editor's PNG images into OUTDIR\n",
                     argv[0]);
        return 2;
    }
    try
    {
        renderAll(argv[1]);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "tarvello-artwork: %s\n", error.what());
        return 1;
    }
    return 0;
}
