// The library's exported entry points: VSTPluginMain, MAIN, and main for older Linux hosts.
// All three are one function. The version script keeps every other symbol local.

#include "shell/PluginEntry.h"

extern "C" __attribute__((visibility("default"))) vst2::EffectRecord*
VSTPluginMain(vst2::HostCallback hostCallback)
{
    return createTarvelloEffect(hostCallback);
}

extern "C" __attribute__((visibility("default"), alias("VSTPluginMain"))) vst2::EffectRecord*
MAIN(vst2::HostCallback hostCallback);

// C++ reserves the name main, so its alias is made by the assembler.
asm(".globl main\n\t.type main, @function\n\t.set main, VSTPluginMain");
