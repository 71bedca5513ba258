/*
 * Each reader asks the parser for its count, sizes a vector to it and has the parser fill that
 * vector. The result is a snapshot: a test can compare the models of two parsers, or of one parser
 * before and after another parse.
 */
#pragma once
// Small helpers for the parser tests: parse a text, read the model back as vectors.

#include "uidesc/XmlParser.h"

#include <sstream>
#include <string>
#include <vector>

inline void parseText(XmlParser& parser, const std::string& text)
{
    std::istringstream stream(text);
    // A DescriptionError thrown by the parse passes through to the caller, so tests of bad input
    // catch it themselves.
    parser.parse(stream);
}

inline std::vector<ControlDescription> controlsOf(const XmlParser& parser)
{
    std::vector<ControlDescription> controls(parser.countControls());
    parser.copyControls(controls.data(), parser.countControls());
    return controls;
}

inline std::vector<ParameterDescriptor> parametersOf(const XmlParser& parser)
{
    std::vector<ParameterDescriptor> parameters(parser.countParameters());
    parser.copyParameters(parameters.data(), parser.countParameters());
    return parameters;
}

inline std::vector<int32_t> resourceNumbersOf(const XmlParser& parser)
{
    std::vector<int32_t> numbers(parser.countResources());
    parser.resourceIds(numbers.data(), parser.countResources());
    return numbers;
}

inline std::vector<std::string> namesOf(const std::vector<ParameterDescriptor>& parameters)
{
    std::vector<std::string> names;
    // The names become std::string objects, so comparisons look at characters and not at array
    // addresses.
    for (const ParameterDescriptor& p : parameters)
        names.emplace_back(p.name);
    return names;
}
