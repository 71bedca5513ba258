// CEditorBasis: keeping controls and parameters in step both ways, and finding controls.
// Loading the description is in CEditorBasisLoading.cpp, the window and its controls in
// CEditorBasisWindow.cpp.

#include "editor/CEditorBasis.h"

#include "editor/ValueText.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CControl.h"
#include "platform/vst2/AudioEffect.h"
#include "platform/win/messageBox.h"
#include "uidesc/FixedText.h"
#include "uidesc/XmlParser.h" // the parser the destructor releases

namespace
{
// Folds only the letters A to Z; other bytes must match exactly. The loop stops at the end of the
// shorter name, and the last comparison then succeeds only if both ended: "Button" against
// "Button4" compares the zero with '4' and fails. Neither pointer may be null.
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

// An owner that is not an AudioEffect gives the VST 2 side a null effect. Without a store the
// mailbox gets no slots. The resources are copied, so the caller's structure need not outlive the
// call.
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

// The qualified name states what happens anyway in a destructor: an override in a derived class no
// longer runs. Closing here puts hidden controls back while the slots still exist.
CEditorBasis::~CEditorBasis()
{
    CEditorBasis::close();
}

// Relaxed order is enough because only the id itself is compared; no other data is published
// through it.
bool CEditorBasis::onUserInterfaceThread() const
{
    return std::this_thread::get_id() == userInterfaceThread.load(std::memory_order_relaxed);
}

// Another thread leaves just the index and value in the mailbox and touches no control; idle
// applies them later.
void CEditorBasis::setParameter(int32_t index, float value)
{
    if (onUserInterfaceThread())
        applyParameterChange(index, value);
    else
        pendingChanges.post(index, value);
}

// The value is normalised. Several controls may show the same parameter, so the loop goes on after
// a match.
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
        // A per-track control is bound to the first track's parameter and shows the current
        // track's. Bound to 10 with trackOffset 3, it answers to index 13 and ignores 10.
        int32_t parameter = d.parameterIndex;
        if (parameterStore->trackCountOf(parameter) > 0)
            parameter += trackOffset;
        if (parameter != index)
            continue;
        // A button of a group compares the parameter's own value in the store with its group index
        // and ignores the value passed in: a stored 2 lights the button of group index 2 and
        // clears the others.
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

// The way back from control to parameter, mirroring applyParameterChange: the same track offset,
// and normalise where that one denormalises.
void CEditorBasis::valueChanged(VSTGUI::CControl* control)
{
    if (control == nullptr || plugIn == nullptr || parameterStore == nullptr)
        return;
    const int32_t tag = control->getTag();
    float value = control->getValue();
    // The tag is used as an index into descriptions just below, so a tag out of range, such as -1,
    // or one with an empty slot must stop here.
    if (controlAt(tag) == nullptr)
        return;
    const ControlDescription& d = descriptions[tag];
    int32_t parameter = d.parameterIndex;
    if (parameter < 0)
        return;
    if (parameterStore->trackCountOf(parameter) > 0)
        parameter += trackOffset;
    // The button's own value does not count: any change of it selects its group index, so the
    // button with index 2 sends the normalised form of 2.
    if (d.groupIndex >= 0)
        value = parameterStore->normalise(parameter, static_cast<float>(d.groupIndex));
    else if (d.normalised == 0)
        value = parameterStore->normalise(parameter, value);

    // Only indices below m_nVstParameters are known to the host and may be automated; higher ones
    // are set in the plug-in alone. While the count is 0 every change takes the second branch, and
    // the message below appears each time.
    if (parameter < m_nVstParameters)
        plugIn->setParameterAutomated(parameter, value);
    else
        plugIn->setParameter(parameter, value);
    if (m_nVstParameters == 0)
        win::messageBox("m_nVstParameters not set. \n Please set m_nVstParameters = "
                        "kNumControlsVST in Editor\n or call 20 ;)",
                        "Warning!");
}

// The offset is stored before the loop because applyParameterChange matches p + trackOffset
// against the index sent here. Only per-track controls are refreshed; the others show the same
// parameter on every track.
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
    // Applied directly, since this thread has just become the owner of the controls.
    pendingChanges.drain([this](int32_t index, float value)
                         { applyParameterChange(index, value); });
    refreshFollowers();
    AEffGUIEditor::idle();
}

// Serves controls marked followsParameter, which are polled at each idle; a parameter the store
// does not report as changed is passed over.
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

// The track offset is added before the limit is tested, so the result is the parameter really
// being edited. With m_nVstParameters 3, a control without tracks bound to 2 yields 2 and one
// bound to 5 yields -1, which keeps its gestures from the host.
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

// The tag is passed on as the control's index; the two must be equal, which buildControls checks.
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

// Passes the text on as typed, cut to the capacity; the tag matters only to overrides.
void CEditorBasis::convertText(const char* input, char* output, int32_t)
{
    copyFixedText(output, kTextCapacity, input);
}

// Lookups by index and by name.

VSTGUI::CControl* CEditorBasis::controlAt(int32_t i) const
{
    return i >= 0 && i < descriptionCount ? controls[i] : nullptr;
}

const ControlDescription* CEditorBasis::descriptionAt(int32_t i) const
{
    return i >= 0 && i < descriptionCount ? &descriptions[i] : nullptr;
}

// The first match decides even when its slot is null; a later description of the same name is not
// tried.
VSTGUI::CControl* CEditorBasis::controlNamed(const char* name) const
{
    for (int32_t i = 0; i < descriptionCount; ++i)
    {
        if (sameNameIgnoringCase(descriptions[i].name, name))
            return controls[i];
    }
    return nullptr;
}

// The pointer leads into the descriptions vector and is stale once adoptDescriptions has run.
ControlDescription* CEditorBasis::descriptionNamed(const char* name)
{
    for (ControlDescription& d : descriptions)
    {
        if (sameNameIgnoringCase(d.name, name))
            return &d;
    }
    return nullptr;
}

// A result of -1 means either that no description has the name or that the one found carries the
// tag -1.
int32_t CEditorBasis::tagNamed(const char* name) const
{
    for (const ControlDescription& d : descriptions)
    {
        if (sameNameIgnoringCase(d.name, name))
            return d.tag;
    }
    return -1;
}
