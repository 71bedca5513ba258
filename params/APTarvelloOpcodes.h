#pragma once
// The product's parameter store: gain (0), fundamental frequency (1), harmonics selector (2).

#include "params/COpcodesBasis.h"

class APTarvelloOpcodes : public COpcodesBasis
{
public:
    static constexpr int32_t kParameterCount = 3;

    APTarvelloOpcodes() : COpcodesBasis(kParameterCount) {}
};
