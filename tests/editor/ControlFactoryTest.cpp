// The control factory with the editor's window open in the X server: which widget each
// description type builds, how it is sized, placed on the window background and given its
// range, colours and texts, and what the editor learns about exchanging values with it.

#include "EditorFixture.h"
#include "controls/CAboutBox.h"
#include "controls/CAnimLogKnob.h"
#include "controls/CLogKnob.h"
#include "controls/CNumberEdit.h"
#include "controls/CVstWButton.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CSlider.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/CVuMeter.h"
#include "tests/platform/gui/XTestHost.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

using namespace editortest;

namespace
{
constexpr int32_t kBack = 3101;  // 120 x 80, the window background
// The unequal sides make a swapped width and height visible: a meter on this strip has 20 LEDs
// lying down and 60 standing.
constexpr int32_t kStrip = 3102; // 20 x 60

ControlDescription describe(const char* type, int32_t x = 0, int32_t y = 0, int32_t width = 20,
                            int32_t height = 20)
{
    // Fields not set here keep their blank values, so each test states only what its case depends
    // on.
    ControlDescription d = blankControlDescription;
    std::strcpy(d.type, type);
    std::strcpy(d.name, "Probe");
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    return d;
}

// The editor with the real factory, made to build one description at a time.
class FactoryEditor : public CEditorBasis
{
public:
    FactoryEditor(TestPlugIn* plugIn, const DescriptionResources* resources)
        : CEditorBasis(plugIn, plugIn->getParameterStore(), resources)
    {
        // Indices 0 to 2, that is Gain, Freq and Mode, count as host parameters.
        m_nVstParameters = 3;
    }

    // Builds d as the only description; the widget goes into the frame, which releases it.
    bool make(const ControlDescription& d)
    {
        // The description must be adopted first: createControl receives index 0 and notes what it
        // learns about normalised and followsParameter in that entry.
        adoptDescriptions(&d, 1);
        const bool result = createControl(d.x, d.y, d.width, d.height, 0, d.parameterIndex,
                                          imageOf(d.backgroundId), imageOf(d.handleId));
        // A container or an unknown type leaves no control here, so there may be nothing to add.
        if (controls[0] != nullptr)
            frame->addView(controls[0]);
        // The test for 0 or more comes first because a negative number means no container and must
        // not be used as an index.
        if (d.container >= 0 && containers[d.container] != nullptr)
            frame->addView(containers[d.container]);
        return result;
    }

    // Builds every description through buildControls.
    void buildAll(const std::vector<ControlDescription>& all)
    {
        adoptDescriptions(all.data(), static_cast<int32_t>(all.size()));
        // Widgets added by earlier calls of make are still in the frame; they are removed so that
        // the window holds just the set that is built next.
        frame->removeAll();
        buildControls();
    }

    VSTGUI::CControl* made() const { return controls[0]; }
    const ControlDescription& adopted() const { return descriptions[0]; }
    VSTGUI::CViewContainer* container(int32_t number) const { return containers[number]; }
    VSTGUI::CControl* about() const { return aboutBox; }
    VSTGUI::CFrame* currentFrame() const { return frame; }
    // An id of -1 stands for no image and gives null without asking the image list.
    VSTGUI::CBitmap* imageOf(int32_t id) const { return id != -1 ? images.get(id) : nullptr; }
};

class ControlFactory : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A missing X server fails these tests, unlike the editor's window tests, which are
        // skipped. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(host.ok()) << "these tests need an X server: " << host.errorText();
        parent = host.createWindow(0, 0, 200, 200);
        // Besides the images, this fills the parameter store, from which the tests below expect
        // ranges and defaults, such as 40 to 70 for Freq.
        editor.loadDescriptions();
        ASSERT_TRUE(editor.open(guitest::XTestHost::asParent(parent)));
        boxes.clear(); // the test description's own types are none of the factory's
    }

    // Checks the widget's class by name before the cast, since static_cast checks nothing at run
    // time. Widget and kitClass must therefore name the same class. A base class is accepted as
    // well, so "CSlider" matches a horizontal slider. On a mismatch the result is null, which
    // callers have to test.
    template <typename Widget> Widget* madeAs(const char* kitClass)
    {
        VSTGUI::CControl* control = editor.made();
        EXPECT_NE(control, nullptr);
        if (control == nullptr || !control->isTypeOf(kitClass))
            return nullptr;
        return static_cast<Widget*>(control);
    }

    guitest::XTestHost host;
    uint32_t parent = 0;
    FactoryEditor editor{&plugIn, &testResources};
};
} // namespace

TEST_F(ControlFactory, EachTypeBuildsItsWidgetAndTellsTheEditorHowToExchangeValues)
{
    // Types are matched without regard to case, and some have two names, such as dial and knob.
    // The display and the meter work in own units (normalised 0), the meter alone follows its
    // parameter, and the about box has tag -1 in place of its index.
    struct Case
    {
        const char* type;
        const char* builtClass;
        const char* notClass; // a more special class the widget must not be
        int32_t tag;
        uint8_t normalised;
        uint8_t followsParameter;
    };
    const Case cases[] = {
        {"dial", "CKnob", "CLogKnob", 0, 1, 0},
        {"knob", "CKnob", "CLogKnob", 0, 1, 0},
        {"KNOB_LOG", "CLogKnob", "CAnimLogKnob", 0, 1, 0},
        {"WinButton", "CVstWButton", "", 0, 1, 0},
        {"winkickbutton", "CVstWButton", "", 0, 1, 0},
        {"WinCheckBox", "CVstWButton", "", 0, 1, 0},
        {"WinRadioButton", "CVstWButton", "", 0, 1, 0},
        {"display", "CParamDisplay", "CTextEdit", 0, 0, 0},
        {"Edit", "CNumberEdit", "", 0, 1, 0},
        {"textEdit", "CTextEdit", "CNumberEdit", 0, 1, 0},
        {"HorizontalSlider", "CHorizontalSlider", "", 0, 1, 0},
        {"hslider", "CHorizontalSlider", "", 0, 1, 0},
        {"VerticalSlider", "CVerticalSlider", "", 0, 1, 0},
        {"VSLIDER", "CVerticalSlider", "", 0, 1, 0},
        {"AboutBox", "CAboutBox", "", -1, 1, 0},
        {"MeterLED", "CVuMeter", "", 0, 0, 1},
        {"AnimKnob", "CAnimKnob", "CLogKnob", 0, 1, 0},
        {"animknob_log", "CAnimLogKnob", "", 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        ControlDescription d = describe(c.type);
        // Both images are supplied because some types, the meter and the about box among them,
        // show a message box without them, and the check after the loop expects none.
        d.backgroundId = kStrip;
        d.handleId = kStrip;
        ASSERT_TRUE(editor.make(d)) << c.type;
        VSTGUI::CControl* control = editor.made();
        ASSERT_NE(control, nullptr) << c.type;
        EXPECT_TRUE(control->isTypeOf(c.builtClass)) << c.type;
        // An empty notClass means there is no more special class to rule out.
        if (c.notClass[0] != '\0')
        {
            EXPECT_FALSE(control->isTypeOf(c.notClass)) << c.type;
        }
        EXPECT_EQ(control->getTag(), c.tag) << c.type;
        EXPECT_EQ(editor.adopted().normalised, c.normalised) << c.type;
        EXPECT_EQ(editor.adopted().followsParameter, c.followsParameter) << c.type;
    }
    EXPECT_TRUE(boxes.empty());

    struct ButtonCase
    {
        const char* type;
        int32_t kind;
    };
    // All four button types build the same class, so the class check above can't tell them apart;
    // the kind does.
    for (const ButtonCase& c : {ButtonCase{"WinButton", CVstWButton::kPushButton},
                                ButtonCase{"WinKickButton", CVstWButton::kKickButton},
                                ButtonCase{"WinCheckBox", CVstWButton::kCheckBox},
                                ButtonCase{"WinRadioButton", CVstWButton::kRadioButton}})
    {
        ASSERT_TRUE(editor.make(describe(c.type)));
        const auto* button = madeAs<CVstWButton>("CVstWButton");
        ASSERT_NE(button, nullptr) << c.type;
        EXPECT_EQ(button->getKind(), c.kind) << c.type;
        EXPECT_NE(button->getButtonWindow(), nullptr) << c.type;
    }
}

TEST_F(ControlFactory, TypesWithoutAWidget)
{
    // User is a known type that builds nothing and stays silent, while an unknown type such as
    // Fader also shows a box. Both make createControl return false.
    EXPECT_FALSE(editor.make(describe("User")));
    EXPECT_EQ(editor.made(), nullptr);
    EXPECT_TRUE(boxes.empty());

    EXPECT_FALSE(editor.make(describe("Fader")));
    EXPECT_EQ(editor.made(), nullptr);
    EXPECT_THAT(boxes, testing::ElementsAre(Box{"No standard control found", "Fader"}));
    boxes.clear();

    ControlDescription group = describe("Container", 10, 20, 50, 40);
    group.container = 3;
    // A container counts as success although no control results; the view is stored under the
    // number from the description.
    EXPECT_TRUE(editor.make(group));
    EXPECT_EQ(editor.made(), nullptr);
    ASSERT_NE(editor.container(3), nullptr);
    // The rectangle holds edges, not sizes: 10 + 50 gives the right edge 60 and 20 + 40 the bottom
    // edge 60.
    EXPECT_EQ(editor.container(3)->getViewSize(), VSTGUI::CRect(10, 20, 60, 60));

    // buildControls counts a container among the descriptions that built no control.
    ControlDescription knob = describe("knob");
    // The knob is second in the list, so its tag must be 1; a tag that differs from the index
    // would show an assertion box.
    knob.tag = 1;
    editor.buildAll({group, knob});
    EXPECT_EQ(editor.getControlCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ControlFactory, LogarithmicKnobsTakeTheBaseOrTwo)
{
    for (const char* type : {"knob_log", "AnimKnob_Log"})
    {
        // A base above zero is used as it stands; 0 and negative numbers fall back to 2.
        for (const auto& [base, factor] :
             {std::pair{1.75f, 1.75f}, std::pair{0.0f, 2.0f}, std::pair{-3.0f, 2.0f}})
        {
            ControlDescription d = describe(type);
            d.backgroundId = kStrip;
            d.base = base;
            ASSERT_TRUE(editor.make(d));
            // This check covers both types, because the animated logarithmic knob is a CLogKnob
            // too.
            const auto* knob = madeAs<CLogKnob>("CLogKnob");
            ASSERT_NE(knob, nullptr) << type;
            EXPECT_EQ(knob->getFactor(), factor) << type << " base " << base;
        }
    }
}

TEST_F(ControlFactory, WidgetsWithoutAPictureShowTheWindowBackgroundUnderThem)
{
    ASSERT_TRUE(editor.make(describe("dial", 40, 30)));
    const auto* bare = madeAs<VSTGUI::CKnob>("CKnob");
    ASSERT_NE(bare, nullptr);
    // Without a picture of its own the knob paints the part of the window background that lies
    // under it. The offset therefore equals its position, and it can be opaque.
    EXPECT_EQ(bare->getBackground(), editor.imageOf(kBack));
    EXPECT_EQ(bare->getBackgroundOffset(), VSTGUI::CPoint(40, 30));
    EXPECT_FALSE(bare->getTransparency());

    ControlDescription own = describe("dial", 40, 30);
    own.backgroundId = kStrip;
    ASSERT_TRUE(editor.make(own));
    const auto* pictured = madeAs<VSTGUI::CKnob>("CKnob");
    ASSERT_NE(pictured, nullptr);
    EXPECT_EQ(pictured->getBackground(), editor.imageOf(kStrip));
    // A picture of its own is read from its top left corner, so the offset is zero, and the knob
    // becomes transparent to let the window show around it.
    EXPECT_EQ(pictured->getBackgroundOffset(), VSTGUI::CPoint(0, 0));
    EXPECT_TRUE(pictured->getTransparency());

    // A display whose picture is the window background reads it from its own position.
    ControlDescription display = describe("display", 30, 10);
    display.backgroundId = kBack;
    ASSERT_TRUE(editor.make(display));
    const auto* shown = madeAs<VSTGUI::CParamDisplay>("CParamDisplay");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getBackOffset(), VSTGUI::CPoint(30, 10));
}

TEST_F(ControlFactory, SlidersTravelTheirWidthLessTheHandle)
{
    // The handle can travel the slider's length less its own. Horizontally that is 100 - 20 = 80,
    // from 20 to 100; vertically it is 160 - 60 = 100, from 10 to 110. A vertical slider has its
    // zero at the bottom, and the styles RIGHT and Top move the zero to the opposite end.
    struct Case
    {
        const char* type;
        const char* style;
        float value;
        VSTGUI::CCoord handleStart; // parent coordinates
    };
    // 100 x 60 at (20, 10) with the 20 x 60 strip as handle, and 20 x 160 for the vertical.
    const Case cases[] = {
        {"HSlider", "", 0.0f, 20},  {"HSlider", "", 1.0f, 100}, {"HSlider", "RIGHT", 0.0f, 100},
        {"VSlider", "", 0.0f, 110}, {"VSlider", "", 1.0f, 10},  {"VSlider", "Top", 0.0f, 10},
    };
    for (const Case& c : cases)
    {
        const bool horizontal = std::strcmp(c.type, "HSlider") == 0;
        ControlDescription d =
            describe(c.type, 20, 10, horizontal ? 100 : 20, horizontal ? 60 : 160);
        d.handleId = kStrip;
        std::strcpy(d.style, c.style);
        ASSERT_TRUE(editor.make(d));
        auto* slider = madeAs<VSTGUI::CSlider>("CSlider");
        ASSERT_NE(slider, nullptr);
        slider->setValue(c.value);
        // The handle's place follows from the value, so it is read after setValue.
        const VSTGUI::CRect handle = slider->getHandleRect();
        EXPECT_EQ(horizontal ? handle.left : handle.top, c.handleStart)
            << c.type << " '" << c.style << "' at " << c.value;
    }
}

TEST_F(ControlFactory, MetersCountOneLedPerPixelOfTheirBackground)
{
    struct Case
    {
        const char* style;
        int32_t orientation;
        int32_t leds;
    };
    // The strip is 20 wide and 60 high: a horizontal meter counts its width and any other style
    // its height.
    for (const Case& c :
         {Case{"HORIZONTAL", VSTGUI::kHorizontal, 20}, Case{"", VSTGUI::kVertical, 60}})
    {
        ControlDescription d = describe("MeterLED");
        d.backgroundId = kStrip;
        d.handleId = kBack;
        std::strcpy(d.style, c.style);
        ASSERT_TRUE(editor.make(d));
        const auto* meter = madeAs<VSTGUI::CVuMeter>("CVuMeter");
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->getStyle(), c.orientation) << c.style;
        EXPECT_EQ(meter->getNbLed(), c.leds) << c.style;
        // The handle image shows the lit LEDs and the background image the unlit ones.
        EXPECT_EQ(meter->getOnBitmap(), editor.imageOf(kBack));
        EXPECT_EQ(meter->getOffBitmap(), editor.imageOf(kStrip));
    }
    EXPECT_TRUE(boxes.empty());

    // Missing images are reported one by one, background first, and the meter is built all the
    // same.
    EXPECT_TRUE(editor.make(describe("MeterLED")));
    EXPECT_THAT(boxes, testing::ElementsAre(Box{"MeterLED has no BackgroundBitmap", "Assertion"},
                                            Box{"MeterLED has no HandleBitmap", "Assertion"}));
}

TEST_F(ControlFactory, SizeComesFromTheImagesWhenTheDescriptionGivesNone)
{
    // -1 means that no size is given. The strip then supplies both, so the edges are 5 + 20 = 25
    // and 6 + 60 = 66.
    ControlDescription d = describe("knob", 5, 6, -1, -1);
    d.backgroundId = kStrip;
    ASSERT_TRUE(editor.make(d));
    EXPECT_EQ(editor.made()->getViewSize(), VSTGUI::CRect(5, 6, 25, 66));

    // Width and height are filled in separately: the given 30 stays, and only the height, 80,
    // comes from the handle image.
    ControlDescription byHandle = describe("knob", 0, 0, 30, -1);
    byHandle.handleId = kBack;
    ASSERT_TRUE(editor.make(byHandle));
    EXPECT_EQ(editor.made()->getViewSize(), VSTGUI::CRect(0, 0, 30, 80));
    EXPECT_TRUE(boxes.empty());

    // Without any image the widget is still made, and the document's fault is shown.
    ASSERT_TRUE(editor.make(describe("knob", 0, 0, -1, -1)));
    EXPECT_NE(editor.made(), nullptr);
    EXPECT_THAT(boxes, testing::ElementsAre(Box{"BackgroundBitmap Invalid", "Probe"}));
}

TEST_F(ControlFactory, EditFieldsTakeTheParametersRangeColoursAndTheEditorsTexts)
{
    ControlDescription d = describe("edit", 20, 0, 40, 20);
    d.parameterIndex = kFreq;
    std::strcpy(d.fgColor, "255,170,64,255");
    std::strcpy(d.bgColor, "12,13,15");
    ASSERT_TRUE(editor.make(d));
    auto* edit = madeAs<CNumberEdit>("CNumberEdit");
    ASSERT_NE(edit, nullptr);
    // One pixel inside the description's rectangle on the right and at the bottom.
    EXPECT_EQ(edit->getViewSize(), VSTGUI::CRect(20, 0, 59, 19));
    // The range is in the parameter's own units, while the field's value stays normalised. That is
    // why the 0.5 set below reads as 40 + 0.5 * 30 = 55.
    EXPECT_EQ(edit->getMin(), 40.0f);
    EXPECT_EQ(edit->getMax(), 70.0f);
    EXPECT_FLOAT_EQ(edit->getDefaultValue(), store().normalisedDefault(kFreq));
    EXPECT_EQ(edit->getFontColor(), VSTGUI::MakeCColor(255, 170, 64, 255));
    // The description names three components, and the missing alpha becomes 255.
    EXPECT_EQ(edit->getBackColor(), VSTGUI::MakeCColor(12, 13, 15, 255));
    EXPECT_EQ(edit->getFont(), VSTGUI::CFont::standard(9));
    EXPECT_EQ(edit->getStyle(), 0);
    // The text comes from the editor's formatValue, reached through the field's frame.
    edit->setValue(0.5f);
    EXPECT_STREQ(edit->getText(), "55.0");

    // Defaults: white on black; the system colour word sets the style flag.
    ControlDescription plain = describe("display");
    std::strcpy(plain.bgColor, "systemcolorback");
    ASSERT_TRUE(editor.make(plain));
    const auto* display = madeAs<VSTGUI::CParamDisplay>("CParamDisplay");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getFontColor(), VSTGUI::kWhiteCColor);
    EXPECT_EQ(display->getStyle(), 0x8000);
    char text[VSTGUI::kDisplayTextSize] = {};
    display->formatValue(2.0f, text); // the kit's own text would be "2.000"
    EXPECT_STREQ(text, "2.0");
}

TEST_F(ControlFactory, ColourComponentsKeepTheirLowEightBits)
{
    // Each component is reduced to its low 8 bits and not limited to 0..255: 300 - 256 = 44, -1
    // gives 255, and -129 + 256 = 127. 4294967297 is 2^32 + 1 and gives 1, where limiting it to
    // the largest int32 first would give 255.
    const struct
    {
        const char* text;
        VSTGUI::CColor colour;
    } cases[] = {
        {"256,300,-1,511", VSTGUI::MakeCColor(0, 44, 255, 255)},
        {"-256,1023,257,-129", VSTGUI::MakeCColor(0, 255, 1, 127)},
        // Numbers beyond 32 bits keep their own low 8 bits, not those of the nearest int32.
        {"4294967297,-2147483649,9,-1", VSTGUI::MakeCColor(1, 255, 9, 255)},
        {"12,13,15", VSTGUI::MakeCColor(12, 13, 15, 255)}, // alpha from the default colour
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        ControlDescription d = describe("display", 10, 10, 60, 30);
        std::strcpy(d.bgColor, c.text);
        std::strcpy(d.fgColor, c.text);
        ASSERT_TRUE(editor.make(d));
        const auto* display = madeAs<VSTGUI::CParamDisplay>("CParamDisplay");
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->getBackColor(), c.colour);
        EXPECT_EQ(display->getFontColor(), c.colour);
    }

    // What the window shows: the field is filled with the colour read that way (a field of its
    // own, on top of those above).
    ControlDescription d = describe("display", 10, 10, 60, 30);
    std::strcpy(d.bgColor, "256,300,-1,511");
    ASSERT_TRUE(editor.make(d));
    VSTGUI::CFrame* frame = editor.currentFrame();
    // The field is drawn only when the window handles its events, so they are pumped before the
    // capture.
    host.pump([frame] { frame->idle(); });
    const guitest::Image shot =
        host.capture(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame->getSystemWindow())));
    // The field covers 10,10 to 70,40. The two points lie just inside opposite corners, so
    // together they show that the whole field is filled and not just a part.
    EXPECT_EQ(shot.at(14, 14), (guitest::Rgb{0, 44, 255}));
    EXPECT_EQ(shot.at(64, 34), (guitest::Rgb{0, 44, 255}));
}

TEST_F(ControlFactory, ValueTextsNeedTheWidgetToBeInAWindow)
{
    ASSERT_TRUE(editor.make(describe("display")));
    auto* display = madeAs<VSTGUI::CParamDisplay>("CParamDisplay");
    ASSERT_NE(display, nullptr);
    char text[VSTGUI::kDisplayTextSize] = {};
    // A hidden control is out of the frame, and the frame is its way to the editor's formatValue.
    // Without it the text stays empty, and it works again once the control is back.
    editor.hideControl(0);
    display->formatValue(2.0f, text);
    EXPECT_STREQ(text, "");
    editor.showControl(0);
    display->formatValue(2.0f, text);
    EXPECT_STREQ(text, "2.0");
}

TEST_F(ControlFactory, KnobsAndSlidersResetToTheParametersDefault)
{
    // Covers the plain, logarithmic, sliding and animated types, which are built as different
    // classes. The default is normalised, like the values these widgets work with.
    for (const char* type : {"knob", "knob_log", "HSlider", "AnimKnob", "AnimKnob_Log"})
    {
        ControlDescription d = describe(type);
        d.backgroundId = kStrip;
        d.parameterIndex = kGain;
        ASSERT_TRUE(editor.make(d));
        EXPECT_FLOAT_EQ(editor.made()->getDefaultValue(), store().normalisedDefault(kGain)) << type;
    }
}

TEST_F(ControlFactory, AboutBoxAndMouseSwitch)
{
    ControlDescription about = describe("AboutBox");
    ASSERT_TRUE(editor.make(about));
    EXPECT_NE(editor.about(), nullptr);
    // The about box is kept in two places, the control table and the editor's own pointer, and
    // both must refer to the same widget. The missing picture is reported but doesn't prevent it
    // from being built.
    EXPECT_EQ(editor.about(), editor.made());
    EXPECT_THAT(boxes, testing::ElementsAre(Box{"AboutBox has no Bitmap", "Assertion"}));

    ControlDescription quiet = describe("knob");
    std::strcpy(quiet.style, "NOMOUSE");
    ASSERT_TRUE(editor.make(quiet));
    EXPECT_FALSE(editor.made()->getMouseEnabled());
    // The second knob has no style, and its mouse is on again: NOMOUSE applies to the widget
    // described and doesn't carry over to later ones.
    ASSERT_TRUE(editor.make(describe("knob")));
    EXPECT_TRUE(editor.made()->getMouseEnabled());
}
