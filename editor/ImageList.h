#pragma once
// The images of a UI description, one kit bitmap per declared resource number, looked up by
// number. The list holds one reference to each bitmap; holders that keep one remember it.
// Thread: the user-interface thread.

#include <cstdint>
#include <vector>

namespace VSTGUI
{
class CBitmap;
}

class ImageList
{
public:
    ImageList() = default;
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Releases what the list held, then loads the PNG resource of every number. The default
    // image is backgroundNumber's, or the smallest number's when backgroundNumber is -1.
    // A number that is no 16-bit resource number, or whose image is missing or has no readable
    // PNG header, shows an assertion box and leaves its slot empty. Only headers are read here;
    // the bitmap decodes its pixels when first drawn (and reports broken pixel data then).
    void load(const int32_t* numbers, int32_t count, int32_t backgroundNumber, bool useAlpha);
    void release();

    // The bitmap with this number, or null.
    VSTGUI::CBitmap* get(int32_t number) const;
    VSTGUI::CBitmap* getDefault() const { return get(defaultId); }

    int32_t defaultNumber() const { return defaultId; }
    int32_t firstNumber() const { return firstId; }
    int32_t slots() const { return slotCount; }

private:
    int32_t defaultId = -1;
    int32_t firstId = 0;
    int32_t slotCount = 0;
    std::vector<int32_t> ids;              // firstId + k where declared, else -1
    std::vector<VSTGUI::CBitmap*> bitmaps; // one reference each, or null
};
