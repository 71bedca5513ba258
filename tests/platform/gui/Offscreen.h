#pragma once
// A view tree drawn the way a frame draws its window (the same drawRect pass into the same
// kind of picture), but into memory: drawing tests need no X server.

#include "platform/gui/CViewContainer.h"
#include "tests/platform/gui/Image.h"

namespace guitest
{

class Offscreen
{
public:
    // A root of width x height at (0, 0), with the picture as its background when given
    // (the root remembers it).
    Offscreen(int width, int height, VSTGUI::CBitmap* background = nullptr);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // Takes the caller's reference, as a container does.
    void add(VSTGUI::CView* view) { root->addView(view); }
    VSTGUI::CViewContainer& container() { return *root; }

    // Draws the whole tree and reads the picture back.
    Image draw();

private:
    VSTGUI::CViewContainer* root;
    int width;
    int height;
};

// The frame tests' window in memory: their background picture over the whole 160 x 100.
class BackgroundWindow : public Offscreen
{
public:
    BackgroundWindow();
};

} // namespace guitest
