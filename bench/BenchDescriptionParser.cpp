// Time to parse UI descriptions of growing size: controls with groups and bound parameters,
// parameters with per-track copies, and one long attribute value. Linear growth is the
// expectation.

#include "uidesc/XmlParser.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace
{

std::string controlsDocument(int64_t count)
{
    std::string text = "<parameters><p name='Gain'/></parameters><template name='Main'>";
    for (int64_t i = 0; i < count; ++i)
        text += "<WinRadioButton name='b" + std::to_string(i) + "' group='g" +
                std::to_string(i % 16) + "' parameter='Gain' size='0,0,10,10'/>";
    return text + "</template>";
}

// Parses document once per iteration; `count` reads what the parser built, so nothing is
// optimised away.
template <typename Count>
void timeParsing(benchmark::State& state, const std::string& document, Count count)
{
    for (auto _ : state)
    {
        XmlParser parser;
        std::istringstream stream(document);
        parser.parse(stream);
        benchmark::DoNotOptimize(count(parser));
    }
    state.SetComplexityN(state.range(0));
}

void parseControls(benchmark::State& state)
{
    const std::string document = controlsDocument(state.range(0));
    timeParsing(state, document, [](const XmlParser& parser) { return parser.countControls(); });
}
BENCHMARK(parseControls)->RangeMultiplier(4)->Range(1000, 64000)->Complexity();

void parseTracks(benchmark::State& state)
{
    const std::string document = "<parameters><p name='Gain' nTracks='" +
                                 std::to_string(state.range(0)) + "'/></parameters>";
    timeParsing(state, document, [](const XmlParser& parser) { return parser.countParameters(); });
}
BENCHMARK(parseTracks)->RangeMultiplier(4)->Range(64, XmlParser::kMaxParameters)->Complexity();

void parseLongAttribute(benchmark::State& state)
{
    const std::string document = "<template name='Main'><knob name='k' ToolTip='" +
                                 std::string(static_cast<size_t>(state.range(0)), 'x') +
                                 "'/></template>";
    timeParsing(state, document, [](const XmlParser& parser) { return parser.countControls(); });
}
BENCHMARK(parseLongAttribute)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity();

} // namespace

BENCHMARK_MAIN();
