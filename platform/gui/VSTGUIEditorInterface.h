#pragma once
// What the kit's frame and controls need of the editor that owns them.
// Thread: the user-interface thread.

#include <cstdint>

namespace VSTGUI
{

class CFrame;

class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;

    // A gesture on the control with this tag starts or ends.
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}
    // The library-wide knob mode (CKnobMode).
    virtual int32_t getKnobMode() const = 0;

    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

} // namespace VSTGUI
