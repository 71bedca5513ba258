#include "EngineRun.h"
#include "HumCases.h"

#include "../ProgramSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

// The engine fed a hum known exactly under generated programme, through the polarity trick:
// half the difference of the two runs is the hum that got through, half the sum what became
// of the programme.
namespace
{
enum class Programme
{
    speech,
    music,
};

struct DepthCase
{
    std::string name;
    int rate;
    int channels;
    double seconds;
    HumShape hum;
    Programme programme;
    double programmeDb;
    double minimumRemovedDb;
};

Planar programmeFor(const DepthCase& test)
{
    Planar out;
    for (int c = 0; c < test.channels; ++c)
        out.push_back(test.programme == Programme::speech
                          ? speechLike(test.rate, test.seconds, test.programmeDb, 11u + c)
                          : musicLike(test.rate, test.seconds, test.programmeDb,
                                      {41.2, 55.0, 61.7, 73.4}, 17u + c));
    return out;
}

class SubtractDepth : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(SubtractDepth, RemovesTheHumAndLeavesTheProgramme)
{
    const DepthCase& test = GetParam();
    const Planar hum = makeHum(test.hum, test.rate, test.seconds, test.channels, 5u);
    const Planar programme = programmeFor(test);
    const PolarityResult result =
        polarity(programme, hum, trackOf(test.hum, test.rate, test.seconds));
    const double removed = ratioDb(hum, result.humLeft);
    const double programmeError = ratioDb(sum(result.programme, programme, -1.0), programme);
    std::printf("[ figures  ] %s: %.1f dB removed, programme error %.1f dB\n", test.name.c_str(),
                removed, programmeError);
    EXPECT_GE(removed, test.minimumRemovedDb);
    EXPECT_LT(programmeError, -40.0);
}

HumShape comb(double fundamental, int harmonics, double levelDb)
{
    HumShape shape;
    shape.fundamental = fundamental;
    shape.harmonics = harmonics;
    shape.levelDb = levelDb;
    return shape;
}

std::vector<DepthCase> depthCases()
{
    std::vector<DepthCase> cases;
    cases.push_back(
        {"GroundLoop48k", 48000, 1, 20.0, comb(50.0, 8, -40.0), Programme::speech, -20.0, 60.0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SubtractDepth, ::testing::ValuesIn(depthCases()),
                         [](const auto& info) { return info.param.name; });
} // namespace
