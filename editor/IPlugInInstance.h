#pragma once
// What the editor asks of the plug-in instance it belongs to, whatever the plug-in format:
// values the user sets, the gestures around them, and the keys the editor does not use.
// Thread: the user-interface thread.

#include <cstdint>

// The editor's keys are the GUI kit's; an instance built without the editor never sees one.
namespace VSTGUI
{
struct CKeyCode;
} // namespace VSTGUI

class IPlugInInstance
{
public:
    // The user set a host parameter (a normalised value): store it and tell the host, which
    // records it for its automation.
    virtual void setParameterAutomated(int32_t index, float value) = 0;
    // The user set a parameter the host does not see (a value in its own units).
    virtual void setParameter(int32_t index, float value) = 0;
    // The user starts or ends a gesture on host parameter index.
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // A key that reached the editor; true when the instance used it.
    virtual bool onEditorKey(const VSTGUI::CKeyCode& key) = 0;

protected:
    ~IPlugInInstance() = default;
};
