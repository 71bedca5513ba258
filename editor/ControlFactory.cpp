// The control factory of CEditorBasis: one widget per control description, chosen by the
// description's type, sized from its images, with its colours, font, default value and value
// conversions, and the flags that tell the editor how to exchange values with it.

#include "controls/CAboutBox.h"
#include "controls/CAnimLogKnob.h"
#include "controls/CLogKnob.h"
#include "controls/CNumberEdit.h"
#include "controls/CVstWButton.h"
#include "editor/CEditorBasis.h"
#include "editor/ToolTipText.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/CParamDisplay.h"
#include "platform/gui/CTextEdit.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/CVuMeter.h"
#include "platform/win/messageBox.h"
#include "uidesc/ValueSyntax.h"

#include <strings.h>

using VSTGUI::CBitmap;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{
// The kinds a description's type can name. createControl refuses two of them before making
// anything: user silently, unknown with a message box.
enum class Widget
{
    knob,
    logKnob,
    pushButton,
    kickButton,
    checkBox,
    radioButton,
    display,
    numberEdit,
    textEdit,
    horizontalSlider,
    verticalSlider,
    aboutBox,
    meter,
    animKnob,
    animLogKnob,
    user,
    container,
    unknown
};

// One spelling of a description type. Several spellings may lead to the same widget, as dial and
// knob do, so an alias needs only a new row in the table.
struct TypeName
{
    const char* name;
    Widget widget;
};

// Looked up in this order; the first match decides.
constexpr TypeName kTypeNames[] = {
    {"dial", Widget::knob},
    {"knob", Widget::knob},
    {"knob_log", Widget::logKnob},
    {"WinButton", Widget::pushButton},
    {"WinKickButton", Widget::kickButton},
    {"WinCheckBox", Widget::checkBox},
    {"WinRadioButton", Widget::radioButton},
    {"display", Widget::display},
    {"edit", Widget::numberEdit},
    {"textEdit", Widget::textEdit},
    {"HorizontalSlider", Widget::horizontalSlider},
    {"HSlider", Widget::horizontalSlider},
    {"VerticalSlider", Widget::verticalSlider},
    {"VSlider", Widget::verticalSlider},
    {"AboutBox", Widget::aboutBox},
    {"MeterLED", Widget::meter},
    {"AnimKnob", Widget::animKnob},
    {"AnimKnob_Log", Widget::animLogKnob},
    {"User", Widget::user},
    {"Container", Widget::container},
};

constexpr const char* kAssertionCaption = "Assertion";
constexpr int32_t kSystemColourStyle = 0x8000;
constexpr int32_t kWidgetFontSize = 9;
constexpr const char* kButtonFace = "Tahoma";
constexpr int32_t kButtonFontHeight = 12;
constexpr int32_t kRadioButtonFontHeight = 13;
constexpr float kDefaultLogFactor = 2.0f;

// Case does not matter, so hslider and HSlider are the same, but the whole text has to match; that
// keeps knob and knob_log apart.
bool same(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// A type that is not in the table gives unknown, which createControl reports together with the
// type's text.
Widget widgetOfType(const char* type)
{
    for (const TypeName& entry : kTypeNames)
    {
        if (same(type, entry.name))
            return entry.widget;
    }
    return Widget::unknown;
}

// "r,g,b,a"; each component keeps the low 8 bits of its number (so -1 is 255 and 256 is 0);
// components the text does not give keep those of fallback.
CColor colourOf(const char* text, const CColor& fallback)
{
    if (text[0] == '\0')
        return fallback;
    // Starting from the fallback is what fills the gaps of a short text: "255,0" over a fallback
    // of 10,20,30,255 gives 255,0,30,255.
    uint8_t parts[4] = {fallback.red, fallback.green, fallback.blue, fallback.alpha};
    readByteList(text, parts, 4);
    return VSTGUI::MakeCColor(parts[0], parts[1], parts[2], parts[3]);
}

// Zero and negative bases are replaced by kDefaultLogFactor; a positive one is passed on
// unchanged.
float logFactorOf(float base)
{
    return base <= 0.0f ? kDefaultLogFactor : base;
}

// Frames of a film strip whose pictures are frameHeight pixels high.
int32_t framesOf(const CBitmap* strip, VSTGUI::CCoord frameHeight)
{
    // A partial frame at the end is dropped: a strip 650 pixels high with frames of 64 has 10
    // frames. Testing frameHeight first keeps a zero height out of the division.
    return strip != nullptr && frameHeight > 0 ? strip->getHeight() / frameHeight : 0;
}

// The editor that owns a widget, reached through the widget's frame; none while the widget is
// in no window.
CEditorBasis* editorOf(const VSTGUI::CControl* control)
{
    const VSTGUI::CFrame* frame = control != nullptr ? control->getFrame() : nullptr;
    // The cast gives null when the frame's editor is of another class, so the callbacks need a
    // single null test for every way of finding no editor.
    return frame != nullptr ? dynamic_cast<CEditorBasis*>(frame->getEditor()) : nullptr;
}

// Value text of a display or edit field: the editor's formatValue for the widget's tag.
void displayValueText(float value, char* text, void* widget)
{
    const auto* control = static_cast<const VSTGUI::CControl*>(widget);
    // Without an editor the text buffer is left untouched. The tag is the index of the control
    // description, not of the parameter.
    if (CEditorBasis* editor = editorOf(control))
        editor->formatValue(value, text, control->getTag());
}

// Typed text of an edit field: the editor's convertText for the widget's tag.
void editedText(const char* input, char* output, void* widget)
{
    const auto* control = static_cast<const VSTGUI::CControl*>(widget);
    // As with displayValueText, the output stays untouched when the widget has no editor.
    if (CEditorBasis* editor = editorOf(control))
        editor->convertText(input, output, control->getTag());
}

// Plain push buttons take the default branch. makeButton is called for the four button widgets
// only, so no other kind ends up there.
int32_t buttonKindOf(Widget widget)
{
    switch (widget)
    {
    case Widget::kickButton:
        return CVstWButton::kKickButton;
    case Widget::checkBox:
        return CVstWButton::kCheckBox;
    case Widget::radioButton:
        return CVstWButton::kRadioButton;
    default:
        return CVstWButton::kPushButton;
    }
}

// The widgets that start from their parameter's default value (a double click resets them).
bool takesDefaultValue(Widget widget)
{
    switch (widget)
    {
    case Widget::knob:
    case Widget::logKnob:
    case Widget::numberEdit:
    case Widget::horizontalSlider:
    case Widget::verticalSlider:
    case Widget::animKnob:
    case Widget::animLogKnob:
        return true;
    // Buttons, displays, text edits, meters and about boxes get no default value from
    // createControl, even when they are tied to a parameter.
    default:
        return false;
    }
}

// Where a widget goes and what it draws behind itself.
struct Placement
{
    // The right and bottom edges lie one past the last pixel: x 10 and width 64 give a right edge
    // of 74, where inclusiveSize has 73.
    CRect size;
    CRect inclusiveSize; // right and bottom edges inside it, as the text fields take it
    CPoint position;     // top left corner in the window
    CBitmap* background; // the description's own pictures, or null
    CBitmap* handle;
    // The picture stored under backgroundImageId, or null when the image list has none for that
    // number.
    CBitmap* windowBackground;
    // Widgets without a picture of their own show the part of the window's background under
    // them.
    CBitmap* ownOrWindowBackground;
    // The point of ownOrWindowBackground that lands on the widget's top left corner: 0,0 in its
    // own picture, the widget's position in the window's.
    CPoint backgroundOffset;
    // True only when the description names the window's picture as its own background; a widget
    // that merely falls back to that picture has false here.
    bool onWindowBackground;
};

// A side the description leaves open (-1) is taken from its background picture, else from its
// handle.
Placement placementOf(const ControlDescription& d, int32_t x, int32_t y, int32_t width,
                      int32_t height, CBitmap* background, CBitmap* handle,
                      CBitmap* windowBackground)
{
    // Each side is settled separately, so a description may fix one and leave the other to the
    // picture: width 40 with height -1 and a background of 64 by 20 makes a widget of 40 by 20.
    if (height == -1)
        height = background != nullptr ? background->getHeight()
                                       : (handle != nullptr ? handle->getHeight() : -1);
    if (width == -1)
        width = background != nullptr ? background->getWidth()
                                      : (handle != nullptr ? handle->getWidth() : -1);
    // Either picture would have supplied both sides, so this point is reached only without any
    // picture. The box informs and does not stop the creation.
    if (width == -1 && height == -1)
        win::messageBox("BackgroundBitmap Invalid", d.name);
    const CPoint position(x, y);
    // The members are filled by position, so this list has to follow the order of the fields in
    // Placement. A widget at 120,80 without its own picture gets the offset 120,80 and so shows
    // the piece of the window's background it covers.
    return Placement{CRect(x, y, x + width, y + height),
                     CRect(x, y, x + width - 1, y + height - 1),
                     position,
                     background,
                     handle,
                     windowBackground,
                     background != nullptr ? background : windowBackground,
                     background != nullptr ? CPoint(0, 0) : position,
                     background != nullptr && background == windowBackground};
}

// What every widget of one description is made with, besides its place.
struct Maker
{
    CEditorBasis* listener;
    VSTGUI::CFrame* frame;
    // Index of the description and of the widget's slot in controls. The value callbacks read it
    // back from the widget to tell the editor which control is meant.
    int32_t tag;
    bool transparent;
};

// Colours and style of a display or edit field, from the description.
struct TextLook
{
    CColor text;
    CColor back;
    // Either 0 or kSystemColourStyle.
    int32_t style;
};

// The two kinds differ only in the factor given to the logarithmic knob; after construction both
// are handled through CKnob.
VSTGUI::CControl* makeKnob(Widget widget, const Placement& at, const Maker& maker,
                           const ControlDescription& d)
{
    VSTGUI::CKnob* knob =
        widget == Widget::knob
            ? new VSTGUI::CKnob(at.size, maker.listener, maker.tag, at.ownOrWindowBackground,
                                at.handle, at.backgroundOffset)
            : new CLogKnob(at.size, maker.listener, maker.tag, at.ownOrWindowBackground, at.handle,
                           at.backgroundOffset, logFactorOf(d.base));
    // The editor's transparency setting reaches only knobs with their own picture. A knob that
    // borrows the window's background keeps the setting it was constructed with.
    if (at.background != nullptr)
        knob->setTransparency(maker.transparent);
    return knob;
}

VSTGUI::CControl* makeButton(Widget widget, const Placement& at, const Maker& maker,
                             const ControlDescription& d, const char* toolTip)
{
    auto* button = new CVstWButton(at.size, maker.listener, maker.frame, maker.tag, d.buttonText,
                                   buttonKindOf(widget), toolTip);
    button->setFont(kButtonFace,
                    widget == Widget::radioButton ? kRadioButtonFontHeight : kButtonFontHeight);
    return button;
}

void setTextLook(VSTGUI::CParamDisplay* field, const Placement& at, const TextLook& look)
{
    field->setFont(VSTGUI::CFont::standard(kWidgetFontSize));
    field->setFontColor(look.text);
    field->setBackColor(look.back);
    // A field whose background is the window's picture has to draw the piece at its own position;
    // without the offset it would show the picture's top left corner.
    if (at.onWindowBackground)
        field->setBackOffset(at.position);
}

// A display shows values in their own units: the description says so (normalised 0).
VSTGUI::CControl* makeTextField(Widget widget, const Placement& at, const Maker& maker,
                                ControlDescription& d, const TextLook& look,
                                const ParameterDescriptor* descriptor)
{
    switch (widget)
    {
    case Widget::display:
    {
        auto* display = new VSTGUI::CParamDisplay(at.size, at.background, look.style);
        // The display's constructor takes no tag, unlike those of the edit fields.
        // displayValueText depends on it, so it has to be set before a value is shown.
        display->setTag(maker.tag);
        setTextLook(display, at, look);
        // The display passes itself as the user data, which is how the callback finds the editor
        // and the tag.
        display->setStringConvert(&displayValueText, display);
        d.normalised = 0;
        return display;
    }
    case Widget::numberEdit:
    {
        auto* edit = new CNumberEdit(at.inclusiveSize, maker.listener, maker.tag, nullptr,
                                     at.background, look.style);
        setTextLook(edit, at, look);
        // Without a parameter descriptor the field keeps the limits it was constructed with.
        if (descriptor != nullptr)
        {
            edit->setMin(descriptor->min);
            edit->setMax(descriptor->max);
        }
        edit->setFormatterWithData(&displayValueText, edit);
        return edit;
    }
    default:
    {
        auto* edit = new VSTGUI::CTextEdit(at.inclusiveSize, maker.listener, maker.tag, nullptr,
                                           at.background, look.style);
        setTextLook(edit, at, look);
        // Here the conversion runs on what the user types, whereas the number field above
        // registers a formatter for the value it shows.
        edit->setTextEditConvert(&editedText, edit);
        return edit;
    }
    }
}

VSTGUI::CControl* makeSlider(Widget widget, const Placement& at, const Maker& maker,
                             const ControlDescription& d)
{
    VSTGUI::CSlider* slider = nullptr;
    const int32_t left = at.size.left;
    const int32_t top = at.size.top;
    if (widget == Widget::horizontalSlider)
    {
        // The travel is that of the handle's left edge, so it ends one handle width before the
        // slider's right side: left 20, width 100 and a handle of 12 give 20 to 108. Without a
        // handle the whole width is used.
        const int32_t handleWidth = at.handle != nullptr ? at.handle->getWidth() : 0;
        slider = new VSTGUI::CHorizontalSlider(
            at.size, maker.listener, maker.tag, left, left + at.size.width() - handleWidth,
            at.handle, at.ownOrWindowBackground, at.backgroundOffset,
            same(d.style, "right") ? VSTGUI::kRight : VSTGUI::kLeft);
    }
    else
    {
        // The same for the handle's top edge: top 30, height 120 and a handle of 20 give a travel
        // from 30 to 130.
        const int32_t handleHeight = at.handle != nullptr ? at.handle->getHeight() : 0;
        slider = new VSTGUI::CVerticalSlider(at.size, maker.listener, maker.tag, top,
                                             top + at.size.height() - handleHeight, at.handle,
                                             at.ownOrWindowBackground, at.backgroundOffset,
                                             same(d.style, "top") ? VSTGUI::kTop : VSTGUI::kBottom);
    }
    slider->setTransparency(maker.transparent);
    slider->setDrawTransparentHandle(maker.transparent);
    return slider;
}

// The about box covers the whole window when it opens.
VSTGUI::CControl* makeAboutBox(const Placement& at, const Maker& maker)
{
    // Either picture will do, but the background comes first when the description has both.
    CBitmap* image = at.background != nullptr ? at.background : at.handle;
    if (image == nullptr)
        win::messageBox("AboutBox has no Bitmap", kAssertionCaption);
    const CBitmap* window = at.windowBackground;
    // The area starts at the window's origin, not at the control, and is empty when there is no
    // window background to measure.
    const CRect displayArea(0, 0, window != nullptr ? window->getWidth() : 0,
                            window != nullptr ? window->getHeight() : 0);
    // The tag is -1 rather than the description's index, so it matches no slot of controls.
    return new CAboutBox(at.size, maker.listener, -1, image, displayArea, CPoint(0, 0));
}

// A meter shows its parameter in its own units and follows it without being told.
VSTGUI::CControl* makeMeter(const Placement& at, const Maker& maker, ControlDescription& d)
{
    if (at.background == nullptr)
        win::messageBox("MeterLED has no BackgroundBitmap", kAssertionCaption);
    if (at.handle == nullptr)
        win::messageBox("MeterLED has no HandleBitmap", kAssertionCaption);
    const bool horizontal = same(d.style, "horizontal");
    // One LED per pixel along the meter's axis, so the bar moves in single pixels: a vertical
    // meter with a background of 10 by 120 has 120. Any style other than horizontal means
    // vertical.
    const int32_t leds = at.background == nullptr ? 0
                                                  : (horizontal ? at.background->getWidth()
                                                                : at.background->getHeight());
    // The handle picture comes first because VSTGUI takes the lit picture before the unlit one.
    auto* meter = new VSTGUI::CVuMeter(at.size, at.handle, at.background, leds,
                                       horizontal ? VSTGUI::kHorizontal : VSTGUI::kVertical);
    meter->setTransparency(maker.transparent);
    d.normalised = 0;
    d.followsParameter = 1;
    return meter;
}

// The background is a vertical film strip and the widget's height is the height of one frame: a
// strip of 64 by 640 with height 64 has 10 frames. The description therefore has to state the
// height; left at -1 it becomes that of the whole strip, which then counts as a single frame.
VSTGUI::CControl* makeAnimLogKnob(const Placement& at, const Maker& maker,
                                  const ControlDescription& d)
{
    auto* knob = new CAnimLogKnob(
        at.size, maker.listener, maker.tag, framesOf(at.background, at.size.height()),
        static_cast<int32_t>(at.size.height()), at.background, CPoint(0, 0), logFactorOf(d.base));
    knob->setTransparency(maker.transparent);
    return knob;
}
} // namespace

// Makes the widget for descriptions[index] and stores a control in controls[index]; a container
// goes into containers instead. False means the type is user or unknown and nothing was made,
// while problems with pictures or container numbers are only shown in a box and still give true.
// The index is not checked here, so the caller has to keep it within both arrays. A negative
// parameterIndex stands for a control without a parameter.
bool CEditorBasis::createControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                 int32_t parameterIndex, CBitmap* background, CBitmap* handle)
{
    // Not const, because the makers of displays and meters write the exchange flags back into the
    // description.
    ControlDescription& d = descriptions[index];
    const Widget widget = widgetOfType(d.type);
    if (widget == Widget::user)
        return false;
    if (widget == Widget::unknown)
    {
        win::messageBox("No standard control found", d.type);
        return false;
    }
    const Placement at =
        placementOf(d, x, y, width, height, background, handle, images.get(backgroundImageId));
    const Maker maker{this, frame, index, transparentControls};

    VSTGUI::CView* made = nullptr;
    // A reference to the slot itself, so each assignment in the switch stores the widget at once.
    VSTGUI::CControl*& control = controls[index];
    switch (widget)
    {
    case Widget::knob:
    case Widget::logKnob:
        control = makeKnob(widget, at, maker, d);
        break;
    case Widget::pushButton:
    case Widget::kickButton:
    case Widget::checkBox:
    case Widget::radioButton:
    {
        // Zeroed, so that a description without a tooltip passes an empty string. The buffer
        // exists only until this case ends.
        char toolTip[kToolTipTextCapacity] = {};
        if (d.hasToolTip != 0)
        {
            // The text encoding is read from the first parameter's descriptor and applied to every
            // tooltip. Without a store or a first parameter the bytes are taken as Windows-1252.
            const ParameterDescriptor* first =
                parameterStore != nullptr ? parameterStore->descriptorAt(0) : nullptr;
            toolTipToUtf8(d.toolTip, first != nullptr && first->utf8Text != 0, toolTip);
        }
        control = makeButton(widget, at, maker, d, toolTip);
        break;
    }
    case Widget::display:
    case Widget::numberEdit:
    case Widget::textEdit:
    {
        const TextLook look{colourOf(d.fgColor, defaultTextColour),
                            colourOf(d.bgColor, defaultBackColour),
                            same(d.bgColor, "SystemColorBack") ? kSystemColourStyle : 0};
        // Null both for a control without a parameter and for an index outside the store, which
        // descriptorAt answers with null.
        const ParameterDescriptor* descriptor = parameterIndex >= 0 && parameterStore != nullptr
                                                    ? parameterStore->descriptorAt(parameterIndex)
                                                    : nullptr;
        control = makeTextField(widget, at, maker, d, look, descriptor);
        break;
    }
    case Widget::horizontalSlider:
    case Widget::verticalSlider:
        control = makeSlider(widget, at, maker, d);
        break;
    case Widget::aboutBox:
        control = makeAboutBox(at, maker);
        // Kept a second time so that the editor can reach the about box without knowing its index.
        aboutBox = control;
        break;
    case Widget::meter:
        control = makeMeter(at, maker, d);
        break;
    case Widget::animKnob:
        // This helper is given the address of the slot instead of returning a widget.
        addAnimKnob(&control, at.size, index, background, CPoint(0, 0), false);
        break;
    case Widget::animLogKnob:
        control = makeAnimLogKnob(at, maker, d);
        break;
    case Widget::container:
        // A container is a view and not a control, so it travels in made and its slot in controls
        // is not written.
        made = placeContainer(at.size, background, d);
        break;
    // Both returned before the switch; they are listed so that the switch names every Widget.
    case Widget::user:
    case Widget::unknown:
        break;
    }

    // The store's default is in the parameter's own units and is normalised on the way: a default
    // of 50 in a range of 40 to 70 becomes about 0.333.
    if (control != nullptr && takesDefaultValue(widget) && parameterIndex >= 0 &&
        parameterStore != nullptr)
        control->setDefaultValue(parameterStore->normalisedDefault(parameterIndex));
    if (made == nullptr)
        made = control;
    // The style holds a single word that is compared as a whole, so a slider marked noMouse also
    // gets the left or bottom orientation, and a meter the vertical one.
    if (made != nullptr && same(d.style, "noMouse"))
        made->setMouseEnabled(false);
    return true;
}

VSTGUI::CViewContainer* CEditorBasis::placeContainer(const CRect& size, CBitmap* background,
                                                     const ControlDescription& d)
{
    auto* container = new VSTGUI::CViewContainer(size, frame, background);
    if (d.container < 0 || d.container >= kContainerSlots)
    {
        win::messageBox("Container number out of range", d.name);
        // Nobody else has taken this container yet, so giving up its only reference destroys it.
        container->forget();
        return nullptr;
    }
    // One not yet in the window would have no other owner.
    if (containers[d.container] != nullptr && containers[d.container]->getParentView() == nullptr)
        containers[d.container]->forget();
    // A later description with the same number takes over the slot. A predecessor that already has
    // a parent view is left to that parent.
    containers[d.container] = container;
    return container;
}
