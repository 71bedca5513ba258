// The window of CEditorBasis: the frame inside the host's window, one control per
// description built into it, and controls hidden and shown again.

#include "editor/CEditorBasis.h"

#include "editor/ToolTipText.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/vst2/KitKeyCode.h"
#include "platform/win/messageBox.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kTooltipDelayMilliseconds = 500;
} // namespace

bool CEditorBasis::open(void* parentWindow)
{
    // Without the host's window the frame would become a stray top-level window.
    if (parentWindow == nullptr)
        return false;
    // Hosts may open twice without a close; start from a closed editor before loading.
    if (isOpen() || frame != nullptr)
        close();
    // Recorded before the build, because buildControls ends with setParameter calls, which reach
    // the controls at once only on this thread.
    userInterfaceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (hasDescriptionResources)
    {
        try
        {
            // Images and controls only; parameters keep the values they have, so closing and
            // opening the window does not reset them.
            loadDescription(descriptionResources.mainNumber, kDeliverImages | kDeliverControls);
        }
        catch (const std::exception& error)
        {
            // The exception must not reach the host, so the user gets its text and the host gets
            // false, before anything of the window exists.
            win::messageBox(error.what(), kDescriptionLoaderCaption);
            return false;
        }
    }
    setRectFromBackground();
    AEffGUIEditor::open(parentWindow);

    const VSTGUI::CRect size(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    auto* newFrame = new VSTGUI::CFrame(size, parentWindow, this);
    if (!newFrame->isOpen())
    {
        // Gives up the only reference to the frame. The member frame was not set yet, so close
        // does not meet the failed one; it releases the images loaded above and undoes the base
        // class's open.
        newFrame->forget();
        close();
        return false;
    }
    newFrame->setTransparency(transparentControls);
    // Has to be set before buildControls, which returns false without a frame.
    frame = newFrame;
    buildControls();
    return true;
}

void CEditorBasis::close()
{
    // Comes first, while the frame and the slots still exist: a hidden control is held by its slot
    // alone and would otherwise never be released.
    returnHiddenControls();
    // From here on applyParameterChange ignores changes, so none reaches a control that is going
    // away.
    controlsBuilt = false;
    images.release();
    // The frame releases every view it holds; no pointer to one may outlive it.
    std::fill(controls.begin(), controls.end(), nullptr);
    std::fill(std::begin(containers), std::end(containers), nullptr);
    aboutBox = nullptr;
    AEffGUIEditor::close();
}

bool CEditorBasis::buildControls()
{
    if (frame == nullptr)
        return false;
    if (VSTGUI::CBitmap* background = images.get(backgroundImageId))
    {
        frame->setBackground(background);
        frame->setSize(background->getWidth(), background->getHeight());
    }
    aboutBox = nullptr;
    // Only forgets the pointers. The old controls must have left the frame already, as
    // applyDescription and close see to.
    std::fill(controls.begin(), controls.end(), nullptr);
    std::fill(std::begin(containers), std::end(containers), nullptr);
    // Waiting changes can be dropped because the loop at the end reads every parameter afresh from
    // the store.
    pendingChanges.clear();

    const ParameterDescriptor* first =
        parameterStore != nullptr ? parameterStore->descriptorAt(0) : nullptr;
    // The flag of parameter 0 decides the text encoding for all tool tips.
    const bool utf8ToolTips = first != nullptr && first->utf8Text != 0;
    int32_t failures = 0;
    for (int32_t i = 0; i < descriptionCount; ++i)
    {
        const ControlDescription& d = descriptions[i];
        // valueChanged and the gesture calls use the tag as an index into descriptions, so a
        // differing tag would lead to another control's parameter. It is reported, and the build
        // goes on.
        if (d.tag != i)
            win::messageBox("iControlTag!=i", d.name);
        VSTGUI::CBitmap* background = d.backgroundId != -1 ? images.get(d.backgroundId) : nullptr;
        VSTGUI::CBitmap* handle = d.handleId != -1 ? images.get(d.handleId) : nullptr;
        if (parameterStore != nullptr)
            parameterStore->setControlIndex(d.parameterIndex, i);
        // A container also ends up here, since the factory puts it into containers and leaves
        // controls[i] null. With 20 descriptions, 2 of them containers and 1 of unknown type,
        // controlCount becomes 17.
        if (!createControl(d.x, d.y, d.width, d.height, i, d.parameterIndex, background, handle) ||
            controls[i] == nullptr)
        {
            ++failures;
            continue;
        }
        addBuiltControl(i);
        if (d.hasToolTip != 0)
        {
            char text[kToolTipTextCapacity];
            toolTipToUtf8(d.toolTip, utf8ToolTips, text);
            // The size includes the closing zero: "Gain" is passed as 5 bytes.
            controls[i]->setAttribute(VSTGUI::kCViewTooltipAttribute,
                                      static_cast<int32_t>(std::strlen(text) + 1), text);
        }
    }
    // Containers the factory made reach the window here; the frame holds them from now on.
    for (VSTGUI::CViewContainer* container : containers)
    {
        // A container that already has a parent was nested in another view and must not be added
        // twice.
        if (container != nullptr && container->getParentView() == nullptr)
            frame->addView(container);
    }
    controlCount = descriptionCount - failures;
    // Must precede the setParameter loop below, because applyParameterChange does nothing until it
    // is true.
    controlsBuilt = true;
    new VSTGUI::CTooltipSupport(frame, kTooltipDelayMilliseconds);

    if (parameterStore != nullptr)
    {
        for (int32_t j = 0; j < parameterStore->parameterSlots(); ++j)
            setParameter(j, parameterStore->getNormalised(j));
    }
    return true;
}

// Controls are built in description order, so a container has to be described before its contents;
// while its slot is still null, or when its number is out of range, the control goes straight into
// the frame.
void CEditorBasis::addBuiltControl(int32_t i)
{
    const int32_t container = descriptions[i].container;
    if (container >= 0 && container < kContainerSlots && containers[container] != nullptr)
        containers[container]->addView(controls[i]);
    else
        frame->addView(controls[i]);
}

void CEditorBasis::addAnimKnob(VSTGUI::CControl** output, const VSTGUI::CRect& size, int32_t tag,
                               VSTGUI::CBitmap* image, const VSTGUI::CPoint& offset, bool add)
{
    // One picture is as high as the knob: an image 1280 high with a knob 40 high holds 32
    // pictures. A missing image or a height of zero gives 0 and avoids the division.
    const VSTGUI::CCoord frameHeight = size.height();
    const int32_t frames =
        image != nullptr && frameHeight > 0 ? image->getHeight() / frameHeight : 0;
    auto* knob = new VSTGUI::CAnimKnob(size, this, tag, frames, frameHeight, image, offset);
    knob->setTransparency(transparentControls);
    *output = knob;
    // With add false the knob is in no view yet, and the caller has to place it; buildControls
    // does so for whatever the factory leaves in controls[i].
    if (add && frame != nullptr)
        frame->addView(knob);
}

void CEditorBasis::hideControl(int32_t i)
{
    VSTGUI::CControl* control = controlAt(i);
    // The false keeps the control alive after removal. Its slot still points to it, which is how
    // showControl finds it again.
    if (frame != nullptr && control != nullptr && frame->isChild(control))
        frame->removeView(control, false);
}

// Has to run before the slots are cleared or replaced, as it finds hidden controls only through
// them.
void CEditorBasis::returnHiddenControls()
{
    for (int32_t i = 0; i < descriptionCount; ++i)
        showControl(i);
}

void CEditorBasis::showControl(int32_t i)
{
    VSTGUI::CControl* control = controlAt(i);
    // A control already in the frame is left alone, so showing twice does no harm and
    // returnHiddenControls can call this for every index.
    if (frame != nullptr && control != nullptr && !frame->isChild(control))
    {
        frame->addView(control);
        control->setDirty();
    }
}

bool CEditorBasis::onKeyDown(VstKeyCode& key)
{
    // Without a plug-in the key counts as not handled.
    return plugIn != nullptr && plugIn->onEditorKey(vst2::kitKeyCode(key));
}
