#pragma once
// Editor base for editors drawn with the GUI kit: keeps the editor rectangle, the frame and
// the call order hosts get wrong (idle after close, a second open without close, close twice),
// passes keys to the frame and gestures to the host (callback opcodes 43 and 44).
// Thread: the host's user-interface thread.

#include "platform/gui/CButtonState.h"
#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/vst2/AEffEditor.h"

#include <atomic>

class AEffGUIEditor : public AEffEditor, public VSTGUI::VSTGUIEditorInterface
{
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    // Closes the window if it is still open.
    ~AEffGUIEditor() override;

    // The same rectangle before, during and after open; true when it is not empty.
    bool getRect(vst2::Rect** rect) override;
    // Records the parent window (closing first when already open, through the virtual
    // close); derived editors then create the frame. True.
    bool open(void* parentWindow) override;
    // Deletes the frame (and so its views and window) if there is one; nothing when closed.
    void close() override;
    bool isOpen() const { return systemWindow != nullptr; }
    // Handles the frame's pending events and redraws its dirty areas; nothing when closed.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // Declines: wheel steps reach the frame from the X server, with the pointer's position.
    bool onWheel(float distance) override;
    // The library-wide knob mode; true.
    bool setKnobMode(int32_t mode) override;
    static int32_t getKnobModeSetting() { return knobMode.load(std::memory_order_relaxed); }

    int32_t getKnobMode() const override { return getKnobModeSetting(); }
    // Tell the host that a gesture on parameter index starts or ends.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

protected:
    vst2::Rect rect{};

private:
    static inline std::atomic<int32_t> knobMode{VSTGUI::kCircularMode};
};
