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

bool same(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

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
    uint8_t parts[4] = {fallback.red, fallback.green, fallback.blue, fallback.alpha};
    readByteList(text, parts, 4);
    return VSTGUI::MakeCColor(parts[0], parts[1], parts[2], parts[3]);
}

float logFactorOf(float base)
{
    return base <= 0.0f ? kDefaultLogFactor : base;
}

// Frames of a film strip whose pictures are frameHeight pixels high.
int32_t framesOf(const CBitmap* strip, VSTGUI::CCoord frameHeight)
{
    return strip != nullptr && frameHeight > 0 ? strip->getHeight() / frameHeight : 0;
}

// The editor that owns a widget, reached through the widget's frame; none while the widget is
// in no window.
CEditorBasis* editorOf(const VSTGUI::CControl* control)
{
    const VSTGUI::CFrame* frame = control != nullptr ? control->getFrame() : nullptr;
    return frame != nullptr ? dynamic_cast<CEditorBasis*>(frame->getEditor()) : nullptr;
}

// Value text of a display or edit field: the editor's formatValue for the widget's tag.
void displayValueText(float value, char* text, void* widget)
{
    const auto* control = static_cast<const VSTGUI::CControl*>(widget);
    if (CEditorBasis* editor = editorOf(control))
        editor->formatValue(value, text, control->getTag());
}

// Typed text of an edit field: the editor's convertText for the widget's tag.
void editedText(const char* input, char* output, void* widget)
{
    const auto* control = static_cast<const VSTGUI::CControl*>(widget);
    if (CEditorBasis* editor = editorOf(control))
        editor->convertText(input, output, control->getTag());
}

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
} // namespace

bool CEditorBasis::createControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                 int32_t parameterIndex, CBitmap* background, CBitmap* handle)
{
    ControlDescription& d = descriptions[index];
    const Widget widget = widgetOfType(d.type);
    if (widget == Widget::user)
        return false;
    if (widget == Widget::unknown)
    {
        win::messageBox("No standard control found", d.type);
        return false;
    }

    if (height == -1)
        height = background != nullptr ? background->getHeight()
                                       : (handle != nullptr ? handle->getHeight() : -1);
    if (width == -1)
        width = background != nullptr ? background->getWidth()
                                      : (handle != nullptr ? handle->getWidth() : -1);
    if (width == -1 && height == -1)
        win::messageBox("BackgroundBitmap Invalid", d.name);

    const CRect size(x, y, x + width, y + height);
    const CRect inclusiveSize(x, y, x + width - 1, y + height - 1);
    const CPoint zeroOffset(0, 0);
    const CPoint positionOffset(x, y);

    char toolTip[kToolTipTextCapacity] = {};
    if (d.hasToolTip != 0)
    {
        const ParameterDescriptor* first =
            parameterStore != nullptr ? parameterStore->descriptorAt(0) : nullptr;
        toolTipToUtf8(d.toolTip, first != nullptr && first->utf8Text != 0, toolTip);
    }

    const CColor textColour = colourOf(d.fgColor, defaultTextColour);
    const CColor backColour = colourOf(d.bgColor, defaultBackColour);
    const int32_t textStyle = same(d.bgColor, "SystemColorBack") ? kSystemColourStyle : 0;

    // Widgets without a picture of their own show the part of the window's background under them.
    CBitmap* windowBackground = images.get(backgroundImageId);
    CBitmap* ownOrWindowBackground = background != nullptr ? background : windowBackground;
    const CPoint& backgroundOffset = background != nullptr ? zeroOffset : positionOffset;
    const bool onWindowBackground = background != nullptr && background == windowBackground;

    const ParameterDescriptor* descriptor = parameterIndex >= 0 && parameterStore != nullptr
                                                ? parameterStore->descriptorAt(parameterIndex)
                                                : nullptr;
    const auto setDefaultValue = [&](VSTGUI::CControl* control)
    {
        if (parameterIndex >= 0 && parameterStore != nullptr)
            control->setDefaultValue(parameterStore->normalisedDefault(parameterIndex));
    };
    const auto setTextLook = [&](VSTGUI::CParamDisplay* field)
    {
        field->setFont(VSTGUI::CFont::standard(kWidgetFontSize));
        field->setFontColor(textColour);
        field->setBackColor(backColour);
        if (onWindowBackground)
            field->setBackOffset(positionOffset);
    };

    VSTGUI::CView* made = nullptr;
    VSTGUI::CControl*& control = controls[index];
    switch (widget)
    {
    case Widget::knob:
    case Widget::logKnob:
    {
        VSTGUI::CKnob* knob = widget == Widget::knob
                                  ? new VSTGUI::CKnob(size, this, index, ownOrWindowBackground,
                                                      handle, backgroundOffset)
                                  : new CLogKnob(size, this, index, ownOrWindowBackground, handle,
                                                 backgroundOffset, logFactorOf(d.base));
        if (background != nullptr)
            knob->setTransparency(transparentControls);
        setDefaultValue(knob);
        control = knob;
        break;
    }
    case Widget::pushButton:
    case Widget::kickButton:
    case Widget::checkBox:
    case Widget::radioButton:
    {
        auto* button =
            new CVstWButton(size, this, frame, index, d.buttonText, buttonKindOf(widget), toolTip);
        button->setFont(kButtonFace,
                        widget == Widget::radioButton ? kRadioButtonFontHeight : kButtonFontHeight);
        control = button;
        break;
    }
    case Widget::display:
    {
        auto* display = new VSTGUI::CParamDisplay(size, background, textStyle);
        display->setTag(index);
        setTextLook(display);
        display->setStringConvert(&displayValueText, display);
        d.normalised = 0;
        control = display;
        break;
    }
    case Widget::numberEdit:
    {
        auto* edit = new CNumberEdit(inclusiveSize, this, index, nullptr, background, textStyle);
        setTextLook(edit);
        if (descriptor != nullptr)
        {
            edit->setMin(descriptor->min);
            edit->setMax(descriptor->max);
        }
        setDefaultValue(edit);
        edit->setFormatterWithData(&displayValueText, edit);
        control = edit;
        break;
    }
    case Widget::textEdit:
    {
        auto* edit =
            new VSTGUI::CTextEdit(inclusiveSize, this, index, nullptr, background, textStyle);
        setTextLook(edit);
        edit->setTextEditConvert(&editedText, edit);
        control = edit;
        break;
    }
    case Widget::horizontalSlider:
    case Widget::verticalSlider:
    {
        VSTGUI::CSlider* slider = nullptr;
        if (widget == Widget::horizontalSlider)
        {
            const int32_t handleWidth = handle != nullptr ? handle->getWidth() : 0;
            slider = new VSTGUI::CHorizontalSlider(
                size, this, index, x, x + width - handleWidth, handle, ownOrWindowBackground,
                backgroundOffset, same(d.style, "right") ? VSTGUI::kRight : VSTGUI::kLeft);
        }
        else
        {
            const int32_t handleHeight = handle != nullptr ? handle->getHeight() : 0;
            slider = new VSTGUI::CVerticalSlider(
                size, this, index, y, y + height - handleHeight, handle, ownOrWindowBackground,
                backgroundOffset, same(d.style, "top") ? VSTGUI::kTop : VSTGUI::kBottom);
        }
        slider->setTransparency(transparentControls);
        slider->setDrawTransparentHandle(transparentControls);
        setDefaultValue(slider);
        control = slider;
        break;
    }
    case Widget::aboutBox:
    {
        CBitmap* image = background != nullptr ? background : handle;
        if (image == nullptr)
            win::messageBox("AboutBox has no Bitmap", kAssertionCaption);
        const CRect displayArea(0, 0,
                                windowBackground != nullptr ? windowBackground->getWidth() : 0,
                                windowBackground != nullptr ? windowBackground->getHeight() : 0);
        control = new CAboutBox(size, this, -1, image, displayArea, zeroOffset);
        aboutBox = control;
        break;
    }
    case Widget::meter:
    {
        if (background == nullptr)
            win::messageBox("MeterLED has no BackgroundBitmap", kAssertionCaption);
        if (handle == nullptr)
            win::messageBox("MeterLED has no HandleBitmap", kAssertionCaption);
        const bool horizontal = same(d.style, "horizontal");
        const int32_t leds = background == nullptr
                                 ? 0
                                 : (horizontal ? background->getWidth() : background->getHeight());
        auto* meter = new VSTGUI::CVuMeter(size, handle, background, leds,
                                           horizontal ? VSTGUI::kHorizontal : VSTGUI::kVertical);
        meter->setTransparency(transparentControls);
        d.normalised = 0;
        d.followsParameter = 1;
        control = meter;
        break;
    }
    case Widget::animKnob:
        addAnimKnob(&control, size, index, background, zeroOffset, false);
        setDefaultValue(control);
        break;
    case Widget::animLogKnob:
    {
        auto* knob = new CAnimLogKnob(size, this, index, framesOf(background, size.height()),
                                      static_cast<int32_t>(size.height()), background, zeroOffset,
                                      logFactorOf(d.base));
        setDefaultValue(knob);
        knob->setTransparency(transparentControls);
        control = knob;
        break;
    }
    case Widget::container:
    {
        auto* container = new VSTGUI::CViewContainer(size, frame, background);
        if (d.container >= 0 && d.container < kContainerSlots)
        {
            if (containers[d.container] != nullptr &&
                containers[d.container]->getParentView() == nullptr)
                containers[d.container]->forget();
            containers[d.container] = container;
            made = container;
        }
        else
        {
            win::messageBox("Container number out of range", d.name);
            container->forget();
        }
        break;
    }
    case Widget::user:
    case Widget::unknown:
        break;
    }

    if (made == nullptr)
        made = control;
    if (made != nullptr && same(d.style, "noMouse"))
        made->setMouseEnabled(false);
    return true;
}
