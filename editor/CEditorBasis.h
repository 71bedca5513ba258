#pragma once
// Reusable editor: loads the UI description into images, control descriptions and parameter
// descriptors, builds one control per description when the host opens the window, and keeps
// controls and parameters in step both ways. A product editor derives from it.
//
// Threads: everything runs on the host's user-interface thread, except setParameter (the
// parameter-changed hook), which runs on whichever thread sets a parameter. Changes arriving
// on another thread are handed over and reach the controls at the next idle call.
// The description loader raises DescriptionError ("Resource Not Found" from loadDescription
// and so from loadDescriptions); the callers catch it, it never reaches the host.

#include "editor/IPlugInInstance.h"
#include "editor/ImageList.h"
#include "editor/ParameterChangeMailbox.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CControlListener.h"
#include "platform/vst2/AEffGUIEditor.h"
#include "uidesc/ControlDescription.h"
#include "uidesc/DescriptionLoading.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

class COpcodesBasis;
class XmlParser;

namespace VSTGUI
{
class CBitmap;
class CControl;
class CViewContainer;
struct CRect;
struct CPoint;
} // namespace VSTGUI

class CEditorBasis : public AEffGUIEditor, public VSTGUI::CControlListener
{
public:
    // Delivery flags of loadDescription.
    static constexpr int32_t kDeliverImages = 1;
    static constexpr int32_t kDeliverControls = 2;
    static constexpr int32_t kDeliverParameters = 4;
    static constexpr int32_t kDeliverDeclaredValues = 8;

    static constexpr int32_t kContainerSlots = 64;
    // formatValue and convertText write at most this many bytes, the zero included.
    static constexpr std::size_t kTextCapacity = 256;

    // resources may be null: the editor then has no description. A plug-in instance that is a
    // VST 2 effect is also the effect of the editor's VST 2 side.
    CEditorBasis(IPlugInInstance* plugIn, COpcodesBasis* store,
                 const DescriptionResources* resources);
    ~CEditorBasis() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    // Thread: any; see the top of this file.
    void setParameter(int32_t index, float value) override;

    // The first load, before any window: parses every description resource, then delivers the
    // main one with its images, controls and declared parameter values, and takes the editor
    // rectangle from the background image. Always 0.
    virtual int32_t loadDescriptions();
    // Takes over copies of the descriptions; the controls slots start empty.
    virtual void adoptDescriptions(const ControlDescription* newDescriptions, int32_t count);
    virtual void hideControl(int32_t i);
    virtual void showControl(int32_t i);
    // Reads, deciphers, parses and delivers the description resource; flags: kDeliver....
    virtual void loadDescription(int32_t resourceNumber, int32_t flags);
    // Display text of a value ("%.1f"); text holds kTextCapacity bytes.
    virtual void formatValue(float value, char* text, int32_t tag);
    // Text typed into an edit field, before it is read; output holds kTextCapacity bytes.
    virtual void convertText(const char* input, char* output, int32_t tag);
    // The host parameter of control i, -1 when it has none (unbound, or bound to a parameter
    // at or above m_nVstParameters).
    virtual int32_t parameterOfControl(int32_t i);
    virtual void beginControlEdit(int32_t i);
    virtual void endControlEdit(int32_t i);
    // A film-strip knob with one picture per rectangle height; added to the frame when add.
    virtual void addAnimKnob(VSTGUI::CControl** output, const VSTGUI::CRect& size, int32_t tag,
                             VSTGUI::CBitmap* image, const VSTGUI::CPoint& offset, bool add);
    virtual bool buildControls();
    // The control factory (ControlFactory.cpp): makes description index into controls[index]
    // (a container goes to containers instead) and sets the description's normalised and
    // followsParameter flags. False for "User" and for types it does not know. A product
    // editor may override it to add types of its own.
    virtual bool createControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                               int32_t parameterIndex, VSTGUI::CBitmap* background,
                               VSTGUI::CBitmap* handle);
    virtual void setTrackOffset(int32_t offset);
    virtual void decipher(std::istream& input, std::ostream& output);

    void valueChanged(VSTGUI::CControl* control) override;
    // Gestures the kit reports by control tag reach the host as gestures on the control's
    // parameter (beginControlEdit, endControlEdit).
    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;

    // Lookups by the descriptions' names, without regard to case; the first match wins.
    VSTGUI::CControl* controlNamed(const char* name) const;
    ControlDescription* descriptionNamed(const char* name);
    int32_t tagNamed(const char* name) const;

    int32_t getControlCount() const { return controlCount; }
    int32_t getDescriptionCount() const { return descriptionCount; }
    int32_t getBackgroundImageId() const { return backgroundImageId; }
    bool areControlsBuilt() const { return controlsBuilt; }
    VSTGUI::CControl* controlAt(int32_t i) const;
    const ControlDescription* descriptionAt(int32_t i) const;

protected:
    // Parses the plain text and delivers what flags ask for; shows "Error 21" and delivers
    // nothing when the text does not parse.
    void applyDescription(std::istream& stream, int32_t flags);
    // The parameter-changed hook's effect on the controls. Thread: user interface.
    void applyParameterChange(int32_t index, float value);
    bool onUserInterfaceThread() const;

    IPlugInInstance* plugIn;
    std::unique_ptr<XmlParser> descriptionParser;
    ImageList images;
    COpcodesBasis* parameterStore;
    VSTGUI::CControl* aboutBox = nullptr;
    int32_t m_nVstParameters = 0;
    int32_t controlCount = 0;
    int32_t descriptionCount = 0;
    int32_t trackOffset = 0;
    bool controlsBuilt = false;
    std::vector<ControlDescription> descriptions;
    std::vector<VSTGUI::CControl*> controls;
    VSTGUI::CViewContainer* containers[kContainerSlots] = {};
    VSTGUI::CColor defaultTextColour{255, 255, 255, 255};
    VSTGUI::CColor defaultBackColour{0, 0, 0, 255};
    int32_t backgroundImageId = 0;
    bool transparentControls = true;
    bool imagesUseAlpha = true;
    bool hasDescriptionResources = false;
    DescriptionResources descriptionResources{-1, -1, -1, {}};

private:
    // Puts hidden controls back into the frame, which owns and releases them.
    void returnHiddenControls();
    void refreshFollowers();
    void addBuiltControl(int32_t i);
    void setRectFromBackground();
    // A container of the factory into its slot (ControlFactory.cpp); null when the slot number
    // is out of range.
    VSTGUI::CViewContainer* placeContainer(const VSTGUI::CRect& size, VSTGUI::CBitmap* background,
                                           const ControlDescription& d);

    ParameterChangeMailbox pendingChanges;
    std::atomic<std::thread::id> userInterfaceThread;
};
