/*
 * Loads image resources by number into an ImageList and checks which slots fill, which image
 * becomes the default, what gets reported and who holds references. Numbers go in through load(),
 * bitmaps come back through get() or getDefault(), and failures arrive as message boxes that the
 * fixture's sink collects in boxes. The fixture is built anew for each test, so box counts start
 * at zero.
 */
#include "editor/ImageList.h"
#include "EditorFixture.h"
#include "platform/gui/CBitmap.h"

#include <gmock/gmock.h>

using namespace editortest;

namespace
{
class ImageListTest : public EditorFixture
{
};
} // namespace

TEST_F(ImageListTest, LoadsOneBitmapPerDeclaredNumber)
{
    ImageList images;
    // The larger number comes first, so the results below need load() to find the smallest itself:
    // 3102 - 3101 + 1 = 2 slots.
    const int32_t numbers[] = {3102, 3101};
    images.load(numbers, 2, -1, true);
    EXPECT_EQ(images.firstNumber(), 3101);
    EXPECT_EQ(images.defaultNumber(), 3101); // the smallest without a background
    EXPECT_EQ(images.slots(), 2);
    ASSERT_NE(images.get(3101), nullptr);
    EXPECT_EQ(images.get(3101)->getWidth(), 120);
    ASSERT_NE(images.get(3102), nullptr);
    EXPECT_EQ(images.get(3102)->getHeight(), 60);
    EXPECT_EQ(images.getDefault(), images.get(3101));
    for (int32_t outside : {3100, 3103, -1})
        EXPECT_EQ(images.get(outside), nullptr) << outside;

    // Loading again into the same list with 3102 as background moves the default there from 3101.
    images.load(numbers, 2, 3102, true);
    EXPECT_EQ(images.getDefault(), images.get(3102));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ImageListTest, GapsAndMissingImagesStayEmpty)
{
    ImageList images;
    const int32_t numbers[] = {3105, 3101, 70000};
    images.load(numbers, 3, 3101, true);
    // The slots span 3101 to 3105, so 3105 - 3101 + 1 = 5; 70000 is reported but does not widen
    // the range.
    EXPECT_EQ(images.slots(), 5);
    EXPECT_NE(images.get(3101), nullptr);
    EXPECT_EQ(images.get(3103), nullptr); // not declared
    EXPECT_EQ(images.get(3105), nullptr); // declared, no such resource
    EXPECT_EQ(boxes.size(), 2u);          // 3105 and the number beyond 16 bits
    for (const Box& box : boxes)
        EXPECT_EQ(box.caption, "Assertion");
}

// 3104 has a sound header over scrambled pixel data: the list takes it with its size, and only
// the first use of its pixels finds the fault, reports it once and leaves the picture blank.
TEST_F(ImageListTest, BrokenPixelDataIsFoundWhenFirstUsed)
{
    ImageList images;
    const int32_t numbers[] = {3101, 3104};
    images.load(numbers, 2, 3101, true);
    VSTGUI::CBitmap* broken = images.get(3104);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getWidth(), 20);
    EXPECT_EQ(broken->getHeight(), 60);
    EXPECT_TRUE(boxes.empty()) << "loading reads headers only";

    EXPECT_EQ(broken->getPixel(5, 5), (VSTGUI::CColor{0, 0, 0, 0}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Assertion");
    EXPECT_THAT(boxes[0].text, testing::HasSubstr("Image resource 3104 cannot be decoded ("));
    EXPECT_EQ(broken->getPixel(5, 5).alpha, 0);
    EXPECT_EQ(broken->getWidth(), 20);
    EXPECT_EQ(boxes.size(), 1u) << "reported once";

    // A sound image in the same list still decodes, without another box.
    EXPECT_NE(images.get(3101)->getPixel(0, 0).alpha, 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ImageListTest, ReleaseDropsTheListsReferences)
{
    ImageList images;
    const int32_t number = 3101;
    images.load(&number, 1, -1, true);
    VSTGUI::CBitmap* kept = images.get(3101);
    ASSERT_NE(kept, nullptr);
    // This extra reference keeps the bitmap alive past release(), so its count can still be read:
    // 2 with the list's own, 1 after. The forget() below gives up the last one.
    kept->remember();
    EXPECT_EQ(kept->getNbReference(), 2);
    images.release();
    EXPECT_EQ(kept->getNbReference(), 1);
    EXPECT_EQ(images.get(3101), nullptr);
    EXPECT_EQ(images.slots(), 0);
    kept->forget();

    images.load(nullptr, 0, -1, true);
    EXPECT_EQ(images.slots(), 0);
    EXPECT_EQ(images.getDefault(), nullptr);
}
