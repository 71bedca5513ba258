#pragma once
// What the library's exported entries do: ask the host for its interface version, create and
// initialise an instance and hand back its effect record (null when the host answers 0 or
// the instance cannot be initialised).
// Thread: the host's, the one on which it later sends close.

#include "platform/vst2/vst2abi.h"
#include "shell/APTarvelloPlugIn.h"

// With the product editor: the VST 2 library and the LV2 UI. Defined with the editor, in
// tarvello_shell.
vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback);

// Without an editor, and without the GUI kit in the library: the LV2 DSP library and the
// bundle writer. The parameters are the same, installed by the description loader alone;
// editOpen is refused.
vst2::EffectRecord* createTarvelloEffectWithoutEditor(vst2::HostCallback hostCallback);

// With the given way to an editor; what the two above share.
vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback,
                                         APTarvelloPlugIn::EditorAttachment attachEditor);
