// The kit's pieces that need no window: geometry, the resource table, PNG decoding, fonts,
// attributes, reference counting and the control's value rules.

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CRect.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/Utf8Text.h"
#include "platform/win/ResourceTable.h"
#include "tests/platform/gui/TestViews.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace VSTGUI;

TEST(Rect, BoundUniteAndInsideFollowExclusiveEdges)
{
    CRect a(10, 10, 50, 30);
    EXPECT_TRUE(a.pointInside({10, 10}));
    EXPECT_FALSE(a.pointInside({50, 10}));
    EXPECT_FALSE(a.pointInside({10, 30}));

    CRect overlap = a;
    // The common part takes the larger left and top and the smaller right and bottom: 40, 20, 50,
    // 30.
    overlap.bound(CRect(40, 20, 100, 100));
    EXPECT_EQ(overlap, CRect(40, 20, 50, 30));
    CRect apart = a;
    apart.bound(CRect(60, 60, 70, 70));
    EXPECT_TRUE(apart.isEmpty());

    CRect united = a;
    // The empty rectangle adds nothing; if its (0, 0) counted, the top would come out as 0 instead
    // of 10.
    united.unite(CRect()).unite(CRect(0, 40, 5, 45));
    EXPECT_EQ(united, CRect(0, 10, 50, 45));
    EXPECT_FALSE(a.rectOverlap(CRect(50, 10, 60, 30))) << "touching edges do not overlap";
}

TEST(ResourceTable, FindsEmbeddedBytesByTypeAndNumber)
{
    const win::ResourceBytes png = win::findResource("PNG", 100);
    ASSERT_TRUE(png);
    ASSERT_GT(png.size, 8u);
    EXPECT_EQ(std::memcmp(png.bytes, "\x89PNG", 4), 0);

    EXPECT_TRUE(win::findResource("png", 100)) << "type names ignore case";
    EXPECT_TRUE(win::findResource(L"BINARY", 2001));
    EXPECT_FALSE(win::findResource("PNG", 2001)) << "the number belongs to another type";
    EXPECT_FALSE(win::findResource("BINARY", 100));
    EXPECT_FALSE(win::findResource("PNG", 999));
    // The cast selects the narrow-character overload; a bare nullptr would fit the wide one as
    // well.
    EXPECT_FALSE(win::findResource(static_cast<const char*>(nullptr), 100));
    // Dropping the letter outside ASCII would turn this name into PNG, so it must be refused
    // rather than shortened.
    EXPECT_FALSE(win::findResource(L"P\u00e9NG", 100));
}

TEST(Bitmap, DecodesResourcesWithAndWithoutAlpha)
{
    CBitmap background(100, true);
    ASSERT_TRUE(background.isLoaded());
    EXPECT_EQ(background.getWidth(), 160);
    EXPECT_EQ(background.getHeight(), 100);
    EXPECT_EQ(background.getPixel(0, 0), (CColor{200, 200, 0, 255}));
    EXPECT_EQ(background.getPixel(10, 50), (CColor{120, 20, 20, 255}));
    EXPECT_EQ(background.getPixel(150, 50), (CColor{20, 20, 120, 255}));
    EXPECT_EQ(background.getPixel(160, 0).alpha, 0) << "outside the picture";

    CBitmap withAlpha(101, true);
    ASSERT_TRUE(withAlpha.isLoaded());
    EXPECT_EQ(withAlpha.getPixel(15, 3).alpha, 0);
    EXPECT_EQ(withAlpha.getPixel(2, 3), (CColor{255, 255, 255, 255}));
    CBitmap opaque(101, false);
    EXPECT_EQ(opaque.getPixel(15, 3).alpha, 255) << "without alpha every pixel is opaque";

    CBitmap missing(555);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getWidth(), 0);
    const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(CBitmap(garbage, sizeof garbage).isLoaded());
}

TEST(Bitmap, ReferencesKeepItAliveUntilTheLastHolderForgets)
{
    auto* bitmap = new CBitmap(100);
    {
        // The count is 1 for the test, 2 with the view's background and 3 with the copy's. The
        // copy gives its share up in forget, the view at the end of the block, which must close
        // before the count is back at 1.
        CView view(CRect(0, 0, 10, 10));
        view.setBackground(bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 2);
        CView* copy = view.newCopy();
        EXPECT_EQ(bitmap->getNbReference(), 3);
        copy->forget();
    }
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

TEST(Font, NamedFacesFallBackToTheStandardSansFace)
{
    const std::string standard = CFont::standard(9).getFamily();
    EXPECT_FALSE(standard.empty());
    EXPECT_EQ(CFont("No Such Face Anywhere", 12).getFamily(), standard);
    // Tahoma is not part of a plain Debian system; whichever it resolves to must be installed.
    const std::string tahoma = CFont("Tahoma", 12).getFamily();
    EXPECT_TRUE(tahoma == "Tahoma" || tahoma == standard) << tahoma;
    // Passes only where this face is installed, since a missing one would report the standard
    // family.
    EXPECT_EQ(CFont("DejaVu Sans Mono", 12).getFamily(), "DejaVu Sans Mono");
}

TEST(Text, EveryTextReachesCairoInAFormItAccepts)
{
    struct Case
    {
        const char* text;
        // nullptr when the text must come back unchanged, otherwise the repaired text.
        const char* drawn;
    };
    // Every byte of a rejected sequence becomes its own U+FFFD (ef bf bd), so the three-byte
    // surrogate gives three and the four-byte value past U+10FFFF in the last row gives four. The
    // noncharacters U+FDD0 and U+FFFE are replaced as well, although their bytes are well-formed
    // UTF-8.
    const Case cases[] = {
        {"55.00 Hz", nullptr},
        {"-12 dB \xc2\xb5s \xe2\x82\xac \xf0\x9f\x8e\xb5", nullptr}, // valid: unchanged
        {"50 \xb5s", "50 \xef\xbf\xbds"},                            // Latin-1 unit
        {"1 \xc2", "1 \xef\xbf\xbd"},                                // cut short
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                    // overlong
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},    // surrogate
        {"\xef\xb7\x90", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},    // U+FDD0
        {"a\xef\xbf\xbe", "a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // U+FFFE
        {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    for (const Case& c : cases)
    {
        // Lives until the text has been drawn, because the returned pointer may lead into it.
        std::string storage;
        const char* drawable = drawableUtf8(c.text, storage);
        // EXPECT_EQ on two char pointers compares addresses, so a valid text must come back as the
        // very same pointer; EXPECT_STREQ compares the characters.
        if (c.drawn == nullptr)
            EXPECT_EQ(drawable, c.text) << "a valid text is used as it is";
        else
            EXPECT_STREQ(drawable, c.drawn);
        // A cairo context keeps its first error, so each case gets a new one and cannot inherit a
        // failure.
        cairo_t* cairo = cairo_create(surface);
        cairo_show_text(cairo, drawable);
        EXPECT_EQ(cairo_status(cairo), CAIRO_STATUS_SUCCESS) << c.text;
        cairo_destroy(cairo);
    }
    cairo_surface_destroy(surface);
}

TEST(View, TooltipAttributeNeedsItsTerminatingZero)
{
    CView view(CRect(0, 0, 10, 10));
    EXPECT_EQ(view.getTooltipText(), nullptr);
    const char text[] = "Frequency";
    // sizeof counts the terminating zero too: 9 letters and the zero make 10 bytes.
    ASSERT_TRUE(view.setAttribute(kCViewTooltipAttribute, sizeof text, text));
    ASSERT_NE(view.getTooltipText(), nullptr);
    EXPECT_STREQ(view.getTooltipText(), "Frequency");

    int32_t size = 0;
    ASSERT_TRUE(view.getAttributeSize(kCViewTooltipAttribute, size));
    EXPECT_EQ(size, static_cast<int32_t>(sizeof text));
    char small[4];
    int32_t written = 0;
    // 10 bytes do not fit into 4: the call fails instead of handing out a cut text.
    EXPECT_FALSE(view.getAttribute(kCViewTooltipAttribute, sizeof small, small, written));

    ASSERT_TRUE(view.setAttribute(kCViewTooltipAttribute, 3, "abc"));
    EXPECT_EQ(view.getTooltipText(), nullptr) << "an unterminated text is not used";
    // A size without data is refused and leaves the earlier value in place, which is why the first
    // removal below still succeeds.
    EXPECT_FALSE(view.setAttribute(kCViewTooltipAttribute, 4, nullptr));
    EXPECT_TRUE(view.removeAttribute(kCViewTooltipAttribute));
    EXPECT_FALSE(view.removeAttribute(kCViewTooltipAttribute));
}

TEST(ViewContainer, RemovingWithAndWithoutRelease)
{
    CViewContainer container(CRect(0, 0, 100, 100), nullptr);
    auto* kept = new CView(CRect(0, 0, 10, 10));
    auto* released = new CView(CRect(10, 0, 20, 10));
    ASSERT_TRUE(container.addView(kept));
    ASSERT_TRUE(container.addView(released));
    EXPECT_FALSE(container.addView(kept)) << "a view has one parent";
    // With these extra references, 2 on each view, the test can still look at the views once the
    // container has let them go.
    kept->remember();
    released->remember();

    // The container's reference is not dropped but passes to the test, and the addView further
    // down hands it back. The final forget calls then leave kept with the container and free
    // released.
    EXPECT_TRUE(container.removeView(kept, false));
    EXPECT_EQ(kept->getNbReference(), 2) << "removed without release: the reference stays";
    EXPECT_EQ(kept->getParentView(), nullptr);
    EXPECT_TRUE(container.removeView(released, true));
    EXPECT_EQ(released->getNbReference(), 1);
    EXPECT_FALSE(container.removeView(released));

    ASSERT_TRUE(container.addView(kept)) << "a removed view can come back";
    EXPECT_EQ(container.getNbViews(), 1);
    kept->forget();
    released->forget();
}

TEST(ViewContainer, FindsViewsInNestedCoordinates)
{
    CViewContainer outer(CRect(0, 0, 200, 200), nullptr);
    auto* inner = new CViewContainer(CRect(50, 50, 150, 150), nullptr);
    auto* deep = new CView(CRect(10, 10, 30, 30)); // at 60..80 in the outer system
    inner->addView(deep);
    outer.addView(inner);

    // (65, 65) is (15, 15) for inner, within deep's 10..30; (55, 55) is (5, 5) and misses it. The
    // second argument decides whether the search goes into nested containers.
    EXPECT_EQ(outer.getViewAt({65, 65}, true), deep);
    EXPECT_EQ(outer.getViewAt({65, 65}, false), inner);
    EXPECT_EQ(outer.getViewAt({55, 55}, true), inner);
    EXPECT_EQ(outer.getViewAt({5, 5}, true), nullptr);
    deep->setVisible(false);
    EXPECT_EQ(outer.getViewAt({65, 65}, true), inner) << "hidden views are not found";
}

TEST(Control, DirtyUntilDrawnAndControlClickReturnsToDefault)
{
    guitest::Listener listener;
    guitest::CountingControl control(CRect(0, 0, 10, 10), &listener, 3);
    control.setDirty(false);
    EXPECT_FALSE(control.isDirty());
    control.setValue(0.7f);
    EXPECT_TRUE(control.isDirty());
    control.setDirty(false);
    // With the flag cleared, the old value has caught up with the current one.
    EXPECT_FLOAT_EQ(control.getOldValue(), 0.7f);

    control.setDefaultValue(0.25f);
    // The left button with Control alone resets; Shift on top of it prevents that.
    EXPECT_FALSE(control.checkDefaultValue(kLButton)) << "a plain click is not a reset";
    EXPECT_FALSE(control.checkDefaultValue(kLButton | kControl | kShift));
    EXPECT_TRUE(listener.changed.empty());
    EXPECT_TRUE(control.checkDefaultValue(kLButton | kControl));
    EXPECT_FLOAT_EQ(control.getValue(), 0.25f);
    ASSERT_EQ(listener.changed.size(), 1u);
    // The value is already 0.25, so the click still counts as a reset but the listener is not told
    // again.
    control.setDirty(false);
    EXPECT_TRUE(control.checkDefaultValue(kLButton | kControl));
    EXPECT_EQ(listener.changed.size(), 1u) << "no change, no notification";

    // bounceValue pulls 3.0 back to the upper limit, here 1.
    control.setValue(3.0f);
    control.bounceValue();
    EXPECT_FLOAT_EQ(control.getValue(), 1.0f);
    EXPECT_TRUE(control.isTypeOf("CControl"));
    EXPECT_TRUE(control.isTypeOf("CView"));
    EXPECT_FALSE(control.isTypeOf("CKnob"));
}
