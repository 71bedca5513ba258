#pragma once
// What the library's exported entry does: asks the host for its interface version, creates
// and initialises an instance and hands back its effect record (null when the host answers
// 0 or the instance cannot be initialised).
// Thread: the host's, the one on which it later sends close.

#include "platform/vst2/vst2abi.h"

vst2::EffectRecord* createTarvelloEffect(vst2::HostCallback hostCallback);
