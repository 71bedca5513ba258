#include "editor/CEditorBasis.h"

#include "editor/ToolTipText.h"
#include "editor/ValueText.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTooltipSupport.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/vst2/KitKeyCode.h"
#include "platform/win/messageBox.h"
#include "uidesc/DescriptionCipher.h"
#include "uidesc/FixedText.h"
#include "uidesc/XmlParser.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace
{
constexpr int32_t kTooltipDelayMilliseconds = 500;

bool sameNameIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        const auto lower = [](char c)
        { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b))
            return false;
    }
    return *a == *b;
}
} // namespace

CEditorBasis::CEditorBasis(IPlugInInstance* owner, COpcodesBasis* store,
                           const DescriptionResources* resources)
    : AEffGUIEditor(dynamic_cast<AudioEffect*>(owner)), plugIn(owner), parameterStore(store),
      pendingChanges(store != nullptr ? store->parameterSlots() : 0),
      userInterfaceThread(std::this_thread::get_id())
{
    if (resources != nullptr)
    {
        hasDescriptionResources = true;
        descriptionResources = *resources;
    }
}

CEditorBasis::~CEditorBasis()
{
    CEditorBasis::close();
}

// ---- Loading -------------------------------------------------------------------------------

int32_t CEditorBasis::loadDescriptions()
{
    if (!hasDescriptionResources)
    {
        descriptionResources.firstNumber = -1;
        descriptionResources.mainNumber = -1;
        descriptionResources.lastNumber = -1;
        return 0;
    }
    inFirstLoadOrder(descriptionResources,
                     [this](int32_t number, bool delivers)
                     {
                         loadDescription(number, delivers ? kDeliverImages | kDeliverControls |
                                                                kDeliverParameters |
                                                                kDeliverDeclaredValues
                                                          : 0);
                     });
    setRectFromBackground();
    images.release();
    return 0;
}

void CEditorBasis::loadDescription(int32_t resourceNumber, int32_t flags)
{
    std::istringstream input(descriptionResourceBytes(resourceNumber));
    std::stringstream output;
    decipher(input, output);
    applyDescription(output, flags);
}

void CEditorBasis::decipher(std::istream& input, std::ostream& output)
{
    decipherDescription(input, output, descriptionKey);
}

void CEditorBasis::applyDescription(std::istream& stream, int32_t flags)
{
    if (!descriptionParser)
        descriptionParser = std::make_unique<XmlParser>();
    if (!parseDescription(*descriptionParser, stream))
        return;
    backgroundImageId = descriptionParser->backgroundResourceId();

    if ((flags & kDeliverImages) != 0)
    {
        std::vector<int32_t> numbers(descriptionParser->countResources());
        descriptionParser->resourceIds(numbers.data(), static_cast<int32_t>(numbers.size()));
        images.load(numbers.data(), static_cast<int32_t>(numbers.size()), backgroundImageId,
                    imagesUseAlpha);
        setRectFromBackground();
    }
    if ((flags & kDeliverControls) != 0)
    {
        std::vector<ControlDescription> copies(descriptionParser->countControls());
        descriptionParser->copyControls(copies.data(), static_cast<int32_t>(copies.size()));
        adoptDescriptions(copies.data(), static_cast<int32_t>(copies.size()));
    }
    if ((flags & kDeliverParameters) != 0 && parameterStore != nullptr)
        deliverParameters(*descriptionParser, *parameterStore,
                          (flags & kDeliverDeclaredValues) != 0);
    if (frame != nullptr)
    {
        returnHiddenControls(); // they go with the others
        frame->removeAll();
        buildControls();
        frame->invalid();
    }
}

void CEditorBasis::setRectFromBackground()
{
    const VSTGUI::CBitmap* background = images.get(backgroundImageId);
    if (background == nullptr)
        return;
    rect.top = 0;
    rect.left = 0;
    rect.right = static_cast<int16_t>(background->getWidth());
    rect.bottom = static_cast<int16_t>(background->getHeight());
}

void CEditorBasis::adoptDescriptions(const ControlDescription* newDescriptions, int32_t count)
{
    // A hidden control is in no view tree; once its slot is gone nothing would release it.
    returnHiddenControls();
    count = std::max(count, 0);
    descriptions.assign(newDescriptions, newDescriptions + count);
    controls.assign(count, nullptr);
    descriptionCount = count;
    controlCount = 0;
    for (ControlDescription& d : descriptions)
    {
        d.normalised = 1;
        d.followsParameter = 0;
    }
}

// ---- Window --------------------------------------------------------------------------------

bool CEditorBasis::open(void* parentWindow)
{
    // Without the host's window the frame would become a stray top-level window.
    if (parentWindow == nullptr)
        return false;
    // Hosts may open twice without a close; start from a closed editor before loading.
    if (isOpen() || frame != nullptr)
        close();
    userInterfaceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (hasDescriptionResources)
    {
        try
        {
            loadDescription(descriptionResources.mainNumber, kDeliverImages | kDeliverControls);
        }
        catch (const std::exception& error)
        {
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
        newFrame->forget();
        close();
        return false;
    }
    newFrame->setTransparency(transparentControls);
    frame = newFrame;
    buildControls();
    return true;
}

void CEditorBasis::close()
{
    returnHiddenControls();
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
    std::fill(controls.begin(), controls.end(), nullptr);
    std::fill(std::begin(containers), std::end(containers), nullptr);
    pendingChanges.clear();

    const ParameterDescriptor* first =
        parameterStore != nullptr ? parameterStore->descriptorAt(0) : nullptr;
    const bool utf8ToolTips = first != nullptr && first->utf8Text != 0;
    int32_t failures = 0;
    for (int32_t i = 0; i < descriptionCount; ++i)
    {
        const ControlDescription& d = descriptions[i];
        if (d.tag != i)
            win::messageBox("iControlTag!=i", d.name);
        VSTGUI::CBitmap* background = d.backgroundId != -1 ? images.get(d.backgroundId) : nullptr;
        VSTGUI::CBitmap* handle = d.handleId != -1 ? images.get(d.handleId) : nullptr;
        if (parameterStore != nullptr)
            parameterStore->setControlIndex(d.parameterIndex, i);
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
            controls[i]->setAttribute(VSTGUI::kCViewTooltipAttribute,
                                      static_cast<int32_t>(std::strlen(text) + 1), text);
        }
    }
    // Containers the factory made reach the window here; the frame holds them from now on.
    for (VSTGUI::CViewContainer* container : containers)
    {
        if (container != nullptr && container->getParentView() == nullptr)
            frame->addView(container);
    }
    controlCount = descriptionCount - failures;
    controlsBuilt = true;
    new VSTGUI::CTooltipSupport(frame, kTooltipDelayMilliseconds);

    if (parameterStore != nullptr)
    {
        for (int32_t j = 0; j < parameterStore->parameterSlots(); ++j)
            setParameter(j, parameterStore->getNormalised(j));
    }
    return true;
}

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
    const VSTGUI::CCoord frameHeight = size.height();
    const int32_t frames =
        image != nullptr && frameHeight > 0 ? image->getHeight() / frameHeight : 0;
    auto* knob = new VSTGUI::CAnimKnob(size, this, tag, frames, frameHeight, image, offset);
    knob->setTransparency(transparentControls);
    *output = knob;
    if (add && frame != nullptr)
        frame->addView(knob);
}

void CEditorBasis::hideControl(int32_t i)
{
    VSTGUI::CControl* control = controlAt(i);
    if (frame != nullptr && control != nullptr && frame->isChild(control))
        frame->removeView(control, false);
}

void CEditorBasis::returnHiddenControls()
{
    for (int32_t i = 0; i < descriptionCount; ++i)
        showControl(i);
}

void CEditorBasis::showControl(int32_t i)
{
    VSTGUI::CControl* control = controlAt(i);
    if (frame != nullptr && control != nullptr && !frame->isChild(control))
    {
        frame->addView(control);
        control->setDirty();
    }
}

bool CEditorBasis::onKeyDown(VstKeyCode& key)
{
    return plugIn != nullptr && plugIn->onEditorKey(vst2::kitKeyCode(key));
}

// ---- Parameters and controls ---------------------------------------------------------------

bool CEditorBasis::onUserInterfaceThread() const
{
    return std::this_thread::get_id() == userInterfaceThread.load(std::memory_order_relaxed);
}

void CEditorBasis::setParameter(int32_t index, float value)
{
    if (onUserInterfaceThread())
        applyParameterChange(index, value);
    else
        pendingChanges.post(index, value);
}

void CEditorBasis::applyParameterChange(int32_t index, float value)
{
    if (!controlsBuilt || parameterStore == nullptr)
        return;
    for (int32_t j = 0; j < descriptionCount; ++j)
    {
        VSTGUI::CControl* control = controls[j];
        const ControlDescription& d = descriptions[j];
        if (control == nullptr || d.parameterIndex < 0)
            continue;
        int32_t parameter = d.parameterIndex;
        if (parameterStore->trackCountOf(parameter) > 0)
            parameter += trackOffset;
        if (parameter != index)
            continue;
        if (d.groupIndex >= 0)
            control->setValue(
                parameterStore->getValue(index) == static_cast<float>(d.groupIndex) ? 1.0f : 0.0f);
        else if (d.normalised == 0)
            control->setValue(parameterStore->denormalise(index, value));
        else
            control->setValue(value);
        control->setDirty();
    }
}

void CEditorBasis::valueChanged(VSTGUI::CControl* control)
{
    if (control == nullptr || plugIn == nullptr || parameterStore == nullptr)
        return;
    const int32_t tag = control->getTag();
    float value = control->getValue();
    if (controlAt(tag) == nullptr)
        return;
    const ControlDescription& d = descriptions[tag];
    int32_t parameter = d.parameterIndex;
    if (parameter < 0)
        return;
    if (parameterStore->trackCountOf(parameter) > 0)
        parameter += trackOffset;
    if (d.groupIndex >= 0)
        value = parameterStore->normalise(parameter, static_cast<float>(d.groupIndex));
    else if (d.normalised == 0)
        value = parameterStore->normalise(parameter, value);

    if (parameter < m_nVstParameters)
        plugIn->setParameterAutomated(parameter, value);
    else
        plugIn->setParameter(parameter, value);
    if (m_nVstParameters == 0)
        win::messageBox("m_nVstParameters not set. \n Please set m_nVstParameters = "
                        "kNumControlsVST in Editor\n or call 20 ;)",
                        "Warning!");
}

void CEditorBasis::setTrackOffset(int32_t offset)
{
    trackOffset = offset;
    if (parameterStore == nullptr)
        return;
    for (int32_t j = 0; j < descriptionCount; ++j)
    {
        const int32_t p = descriptions[j].parameterIndex;
        if (controls[j] != nullptr && p >= 0 && parameterStore->trackCountOf(p) > 0)
            setParameter(p + offset, parameterStore->getNormalised(p + offset));
    }
}

void CEditorBasis::idle()
{
    // Some hosts idle the editor from another thread than the one that opened it: from then
    // on, the thread that idles owns the controls and other threads' changes wait for it.
    userInterfaceThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    pendingChanges.drain([this](int32_t index, float value)
                         { applyParameterChange(index, value); });
    refreshFollowers();
    AEffGUIEditor::idle();
}

void CEditorBasis::refreshFollowers()
{
    if (!controlsBuilt || parameterStore == nullptr)
        return;
    for (int32_t j = 0; j < descriptionCount; ++j)
    {
        VSTGUI::CControl* control = controls[j];
        const ControlDescription& d = descriptions[j];
        const int32_t p = d.parameterIndex;
        if (control == nullptr || d.followsParameter == 0 || p < 0 || !parameterStore->isChanged(p))
            continue;
        // A value in own units of an automatable parameter is left for the audio side.
        if (d.normalised != 0)
            control->setValue(parameterStore->takeNormalised(p));
        else if (parameterStore->styleOf(p) != 0)
            control->setValue(parameterStore->takeValue(p));
    }
}

int32_t CEditorBasis::parameterOfControl(int32_t i)
{
    if (i < 0 || i >= descriptionCount)
        return -1;
    int32_t parameter = descriptions[i].parameterIndex;
    if (parameter < 0)
        return -1;
    if (parameterStore != nullptr && parameterStore->trackCountOf(parameter) > 0)
        parameter += trackOffset;
    return parameter < m_nVstParameters ? parameter : -1;
}

void CEditorBasis::beginControlEdit(int32_t i)
{
    const int32_t parameter = parameterOfControl(i);
    if (parameter >= 0 && plugIn != nullptr)
        plugIn->beginEdit(parameter);
}

void CEditorBasis::endControlEdit(int32_t i)
{
    const int32_t parameter = parameterOfControl(i);
    if (parameter >= 0 && plugIn != nullptr)
        plugIn->endEdit(parameter);
}

void CEditorBasis::beginEdit(int32_t tag)
{
    beginControlEdit(tag);
}

void CEditorBasis::endEdit(int32_t tag)
{
    endControlEdit(tag);
}

void CEditorBasis::formatValue(float value, char* text, int32_t)
{
    writeFixedValue(value, 1, "", text, kTextCapacity);
}

void CEditorBasis::convertText(const char* input, char* output, int32_t)
{
    copyFixedText(output, kTextCapacity, input);
}

// ---- Lookups -------------------------------------------------------------------------------

VSTGUI::CControl* CEditorBasis::controlAt(int32_t i) const
{
    return i >= 0 && i < descriptionCount ? controls[i] : nullptr;
}

const ControlDescription* CEditorBasis::descriptionAt(int32_t i) const
{
    return i >= 0 && i < descriptionCount ? &descriptions[i] : nullptr;
}

VSTGUI::CControl* CEditorBasis::controlNamed(const char* name) const
{
    for (int32_t i = 0; i < descriptionCount; ++i)
    {
        if (sameNameIgnoringCase(descriptions[i].name, name))
            return controls[i];
    }
    return nullptr;
}

ControlDescription* CEditorBasis::descriptionNamed(const char* name)
{
    for (ControlDescription& d : descriptions)
    {
        if (sameNameIgnoringCase(d.name, name))
            return &d;
    }
    return nullptr;
}

int32_t CEditorBasis::tagNamed(const char* name) const
{
    for (const ControlDescription& d : descriptions)
    {
        if (sameNameIgnoringCase(d.name, name))
            return d.tag;
    }
    return -1;
}
