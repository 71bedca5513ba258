// `tarvello screenshot` run as a user runs it, on the X server the test gets (tests/xvfb-launcher).

#include "CliTestSupport.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>

namespace
{
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface loadPng(const std::string& path)
{
    Surface surface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    EXPECT_EQ(cairo_surface_status(surface.get()), CAIRO_STATUS_SUCCESS) << path;
    return surface;
}

uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row =
        cairo_image_surface_get_data(surface) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

int channelDistance(uint32_t p, uint32_t q)
{
    int largest = 0;
    for (int shift : {16, 8, 0})
        largest = std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xffu) -
                                             static_cast<int>((q >> shift) & 0xffu)));
    return largest;
}

// How much of a band of rows matches the artwork to within 3 levels per channel: over all
// its pixels, and over the artwork's detail (text, edges), which a picture shifted by even
// one pixel misses.
struct Likeness
{
    double all = 0.0;
    double detail = 0.0;
};

Likeness likeness(cairo_surface_t* shot, cairo_surface_t* artwork, int firstRow, int endRow)
{
    const int width = cairo_image_surface_get_width(artwork);
    const int height = cairo_image_surface_get_height(artwork);
    long pixels = 0, alike = 0, detailPixels = 0, detailAlike = 0;
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x + 1 < width; ++x)
        {
            const uint32_t expected = pixelAt(artwork, x, y);
            const bool close = channelDistance(pixelAt(shot, x, y), expected) <= 3;
            const bool detail =
                channelDistance(expected, pixelAt(artwork, x + 1, y)) > 24 ||
                (y + 1 < height && channelDistance(expected, pixelAt(artwork, x, y + 1)) > 24);
            ++pixels;
            alike += close;
            detailPixels += detail;
            detailAlike += detail && close;
        }
    return {static_cast<double>(alike) / static_cast<double>(pixels),
            static_cast<double>(detailAlike) / static_cast<double>(std::max(detailPixels, 1L))};
}

// Sets or removes DISPLAY for the programs a test starts, and puts it back afterwards.
class DisplaySetting
{
public:
    explicit DisplaySetting(const std::optional<std::string>& value)
    {
        if (const char* current = std::getenv("DISPLAY"))
            saved_ = current;
        if (value)
            setenv("DISPLAY", value->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplaySetting()
    {
        if (saved_)
            setenv("DISPLAY", saved_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    DisplaySetting(const DisplaySetting&) = delete;
    DisplaySetting& operator=(const DisplaySetting&) = delete;

private:
    std::optional<std::string> saved_;
};

class Screenshot : public TempFolder
{
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display; ctest runs these through tests/xvfb-launcher";
    }
};

TEST_F(Screenshot, SavesWhatTheEditorDraws)
{
    if (!pluginAvailable(TARVELLO_PLUGIN))
        GTEST_SKIP() << "Tarvello.so is not built";
    const RunResult result =
        runTarvello({"screenshot", file("editor.png"), "--plugin", TARVELLO_PLUGIN});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("(600x320)"), std::string::npos) << result.out;
    EXPECT_EQ(entries(), std::vector<std::string>{"editor.png"}) << "no temporary file left";

    const Surface shot = loadPng(file("editor.png"));
    const Surface artwork = loadPng(EDITOR_BACKGROUND);
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), 600);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), 320);
    ASSERT_EQ(cairo_image_surface_get_width(artwork.get()), 600);
    ASSERT_EQ(cairo_image_surface_get_height(artwork.get()), 320);
    // The editor shows its background artwork. Its controls come over parts of it, so what
    // is compared are the full-width bands of the panel headings above every control and of
    // the panels' bottom edge below them. A black window, swapped colour channels, a shifted
    // or a partly read picture all fail.
    const Likeness headings = likeness(shot.get(), artwork.get(), 56, 110);
    EXPECT_GT(headings.all, 0.95);
    EXPECT_GT(headings.detail, 0.9);
    EXPECT_GT(likeness(shot.get(), artwork.get(), 292, 320).all, 0.95);
}

TEST_F(Screenshot, RefusalsLeaveNoFile)
{
    if (!pluginAvailable(TARVELLO_PLUGIN))
        GTEST_SKIP() << "Tarvello.so is not built";
    const std::string ours = TARVELLO_PLUGIN;
    const std::string withoutEditor = "/usr/lib/vst/MaBitcrush-vst.so"; // from dpf-plugins-vst
    const struct
    {
        std::optional<std::string> display;
        std::string plugin;
        std::vector<std::string> options;
        int status;
        std::string message;
    } cases[] = {
        {std::nullopt, ours, {}, 1, "no X display: set DISPLAY or run under xvfb-run"},
        {"", ours, {}, 1, "no X display: set DISPLAY or run under xvfb-run"},
        {":4093", ours, {}, 1, "cannot connect to the X display ':4093'"},
        {std::getenv("DISPLAY"), withoutEditor, {}, 1, "the plug-in has no editor to show"},
        {std::getenv("DISPLAY"), ours, {"--settle", "-5"}, 2, "--settle: -5 ms is outside"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        if (!pluginAvailable(c.plugin))
            continue; // dpf-plugins-vst missing: ThirdPartyPlugin says so
        std::vector<std::string> args = {"screenshot", file("editor.png"), "--plugin", c.plugin};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const DisplaySetting display(c.display);
        const RunResult result = runTarvello(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.err.rfind("tarvello: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(entries().empty()) << "nothing written, nothing left over";
    }
}
} // namespace
