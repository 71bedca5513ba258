/*
 * Keeps the bitmaps in a table that runs from the smallest declared resource number to the
 * largest, so that a lookup is one subtraction and a bounds check. Loading first releases the old
 * table, then drops invalid and repeated numbers before it creates the bitmaps. The table owns one
 * reference to each, which release gives back.
 */
#include "editor/ImageList.h"

#include "platform/gui/CBitmap.h"
#include "platform/win/messageBox.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int32_t kLargestResourceNumber = 0xFFFF;

void reportMissingImage(int32_t number, const char* why)
{
    const std::string text = "Image resource " + std::to_string(number) + " " + why +
                             "; the control that uses it is drawn without it.";
    win::messageBox(text.c_str(), "Assertion");
}
} // namespace

ImageList::~ImageList()
{
    release();
}

void ImageList::load(const int32_t* numbers, int32_t count, int32_t backgroundNumber, bool useAlpha)
{
    release();
    std::vector<int32_t> sorted;
    for (int32_t i = 0; i < count; ++i)
    {
        if (numbers[i] >= 0 && numbers[i] <= kLargestResourceNumber)
            sorted.push_back(numbers[i]);
        else
            reportMissingImage(numbers[i], "is no resource number");
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return;

    firstId = sorted.front();
    defaultId = backgroundNumber != -1 ? backgroundNumber : firstId;
    // Gaps take slots too: 128, 130 and 133 make six slots, three of them with id -1.
    slotCount = sorted.back() - firstId + 1;
    ids.assign(slotCount, -1);
    bitmaps.assign(slotCount, nullptr);
    for (int32_t number : sorted)
    {
        const int32_t slot = number - firstId;
        ids[slot] = number;
        auto* bitmap = new VSTGUI::CBitmap(number, useAlpha);
        if (bitmap->isLoaded())
        {
            bitmaps[slot] = bitmap;
        }
        else
        {
            bitmap->forget();
            reportMissingImage(number, "is missing from the library or is not a PNG image");
        }
    }
}

void ImageList::release()
{
    for (VSTGUI::CBitmap* bitmap : bitmaps)
    {
        if (bitmap != nullptr)
            bitmap->forget();
    }
    bitmaps.clear();
    ids.clear();
    // With no slots left, get answers null for every number, although firstId keeps its old value.
    slotCount = 0;
}

VSTGUI::CBitmap* ImageList::get(int32_t number) const
{
    // Computed in 64 bits so that an extreme number cannot overflow the subtraction.
    const int64_t slot = int64_t{number} - firstId;
    if (slot < 0 || slot >= slotCount || ids[slot] == -1)
        return nullptr;
    return bitmaps[slot];
}
