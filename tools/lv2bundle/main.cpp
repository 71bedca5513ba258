// Build tool: writes the LV2 bundle's description (manifest.ttl, tarvello.ttl, presets.ttl)
// from a live instance, so the ports' names, ranges, defaults and units come from the same
// parameter declarations the plug-in uses, and every preset holds what the instance takes.
// Usage: tarvello-lv2-bundle BUNDLE_DIR PLUGIN_BINARY [UI_BINARY]

#include "dsp/HarmonicCount.h"
#include "params/COpcodesBasis.h"
#include "shell/APTarvelloPlugIn.h"
#include "shell/Lv2Ports.h"
#include "shell/Lv2Presets.h"
#include "shell/PluginEntry.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{

// The host callback given to the plug-in when it is created: it reports the interface version and
// answers 0 to every other opcode.
intptr_t answerVersion(vst2::EffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == vst2::HostOpcode::version ? vst2::kInterfaceVersion : 0;
}

// Each of the three generated files starts with this block, since a Turtle prefix holds only
// within the document that declares it.
const char* kPrefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                        "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                        "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                        "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                        "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                        "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                        "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                        "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A Turtle string literal.
std::string literal(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        // Quotes and backslashes are escaped with a backslash, and a newline becomes a backslash
        // and an n, because a literal in single quotation marks cannot hold a raw line break. The
        // text 5" pipe is written as "5\" pipe".
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
        {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A decimal literal: Turtle reads "1.0" as xsd:decimal, and LV2 wants a number with a point.
// The shortest digits that read back as the same float: 66.6, not 66.5999985.
std::string number(float value)
{
    char text[64];
    // to_chars ignores the locale, so the decimal point can never turn into a comma.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    // 20 comes out of to_chars without a point and becomes 20.0. A number with an exponent, such
    // as 1e+10, is left alone, since .0 after the exponent would make it invalid.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

// Builds a port symbol from the parameter's name: ASCII letters in lower case, digits and
// underscores, with everything else dropped. Digits before the first kept character are dropped
// too, since a symbol may not start with one: "2nd Gain" gives "ndgain". The ports and the presets
// both take their symbols from here, which keeps them matching.
std::string symbolOf(const ParameterDescriptor& d)
{
    std::string symbol;
    for (const char* c = d.name; *c; ++c)
    {
        const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
        const bool digit = *c >= '0' && *c <= '9';
        // Comparing with 'Z' is enough to spot a capital, because letter already holds and the
        // capitals come before the small letters in ASCII.
        if (letter || (digit && !symbol.empty()) || *c == '_')
            symbol += static_cast<char>(letter && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return symbol;
}

// An empty result means that the label has no LV2 unit here; writeControlPorts then leaves the
// unit out.
std::string unitOf(const ParameterDescriptor& d)
{
    const std::string label = d.label;
    if (label == "dB")
        return "units:db";
    if (label == "Hz")
        return "units:hz";
    return "";
}

// What the writing functions share in one run. The store is a reference into the live instance, so
// a Bundle must not be used after that instance is gone. An empty uiBinary leaves all UI
// statements out.
struct Bundle
{
    const COpcodesBasis& store;
    std::string pluginBinary;
    std::string uiBinary;
};

// The audio channels of a variant as one port group per direction, so that hosts see a
// stereo (or mono) effect with its main input and output, not loose ports.
struct Group
{
    bool input;
    const char* symbol;
    const char* name;
    const char* direction; // pg:InputGroup or pg:OutputGroup
    const char* portClass; // lv2:InputPort or lv2:OutputPort
};

constexpr Group kInputGroup{true, "in", "Input", "pg:InputGroup", "lv2:InputPort"};
constexpr Group kOutputGroup{false, "out", "Output", "pg:OutputGroup", "lv2:OutputPort"};

// A URI can hold only one #, so a variant that already has a fragment gets a dash instead: urn:x
// becomes <urn:x#in>, and urn:x#mono becomes <urn:x#mono-in>. The group's definition and each
// reference to it must go through this function to agree.
std::string groupUri(const tarvello_lv2::Variant& variant, const Group& group)
{
    const std::string uri = variant.uri;
    return "<" + uri + (uri.find('#') == std::string::npos ? "#" : "-") + group.symbol + ">";
}

void writeAudioPorts(std::ostream& out, const tarvello_lv2::Variant& variant, const Group& group)
{
    // The input count decides the layout for both directions, as in writeGroup. A variant must not
    // have more channels in either direction than the chosen table has rows: two for stereo, one
    // for mono.
    const bool stereo = variant.ports.audioInputs == 2;
    struct Channel
    {
        const char* symbolSuffix;
        const char* nameSuffix;
        const char* designation;
    };
    static constexpr Channel kStereo[] = {{"_l", " L", "pg:left"}, {"_r", " R", "pg:right"}};
    static constexpr Channel kMono[] = {{"", "", "pg:center"}};
    const uint32_t channels = group.input ? variant.ports.audioInputs : variant.ports.audioOutputs;
    for (uint32_t c = 0; c < channels; ++c)
    {
        const Channel& channel = stereo ? kStereo[c] : kMono[c];
        const uint32_t port =
            group.input ? variant.ports.inputPort(c) : variant.ports.outputPort(c);
        // Only port 0 goes without a leading comma, so it must be the first port written after
        // lv2:port; any other order would break the list.
        out << (port ? " , " : "") << "[\n"
            << "        a lv2:AudioPort , " << group.portClass << " ;\n        lv2:index " << port
            << " ;\n        lv2:symbol \"" << group.symbol << channel.symbolSuffix
            << "\" ;\n        lv2:name " << literal(std::string(group.name) + channel.nameSuffix)
            << " ;\n        pg:group " << groupUri(variant, group) << " ;\n        lv2:designation "
            << channel.designation << "\n    ]";
    }
}

void writeGroup(std::ostream& out, const tarvello_lv2::Variant& variant, const Group& group)
{
    const bool stereo = variant.ports.audioInputs == 2;
    out << groupUri(variant, group) << "\n    a " << (stereo ? "pg:StereoGroup" : "pg:MonoGroup")
        << " , " << group.direction << " ;\n    lv2:symbol \"" << group.symbol
        << "\" ;\n    lv2:name " << literal(group.name);
    // Only the output group names a source, which ties it to the input group it is made from.
    if (!group.input)
        out << " ;\n    pg:source " << groupUri(variant, kInputGroup);
    out << " .\n\n";
}

// Appends one control port per parameter to the list the audio ports have begun, so each entry
// starts with a comma. The store must have a descriptor for every index below kParameters, as the
// pointer is used without a test.
void writeControlPorts(std::ostream& out, const COpcodesBasis& store, const lv2::PortLayout& ports)
{
    for (int32_t p = 0; p < APTarvelloPlugIn::kParameters; ++p)
    {
        const ParameterDescriptor& d = *store.descriptorAt(p);
        out << " , [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index "
            << ports.controlPort(static_cast<uint32_t>(p)) << " ;\n        lv2:symbol \""
            << symbolOf(d) << "\" ;\n        lv2:name " << literal(d.friendlyName) << " ;\n";
        if (p == APTarvelloPlugIn::kHarmonics)
        {
            // The default, the limits and the scale points all pass through portValueOf, so they
            // are in the port's own values and not in the parameter's. Writing one of them raw
            // would put it on another scale than the rest.
            const auto count = [p](float value) { return tarvello_lv2::portValueOf(p, value); };
            out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n"
                << "        lv2:default " << count(d.defaultValue) << " ;\n        lv2:minimum "
                << count(d.min) << " ;\n        lv2:maximum " << count(d.max)
                << " ;\n        lv2:scalePoint ";
            // Selectors outside the range are skipped, so the comma depends on what has been
            // written and not on the position in the loop. A skipped first selector would
            // otherwise leave a stray comma.
            const char* separator = "";
            for (const float selector : harmonicSelectors)
            {
                if (selector < d.min || selector > d.max)
                    continue;
                out << separator << "[ rdfs:label \"" << count(selector)
                    << " harmonics\" ; rdf:value " << count(selector) << " ]";
                separator = " , ";
            }
            out << "\n    ]";
            continue;
        }
        out << "        lv2:default " << number(d.defaultValue) << " ;\n        lv2:minimum "
            << number(d.min) << " ;\n        lv2:maximum " << number(d.max);
        // Counts the positions with both ends included: 0 to 10 in steps of 0.5 gives 20, plus 1.5
        // is 21.5, cut to 21. The extra half absorbs rounding, so a quotient of 19.9999 still
        // gives 21. A step of 0 writes no count.
        if (d.step > 0.0f)
            out << " ;\n        pprops:rangeSteps "
                << static_cast<int64_t>((d.max - d.min) / d.step + 1.5f);
        const std::string unit = unitOf(d);
        if (!unit.empty())
            out << " ;\n        units:unit " << unit;
        out << "\n    ]";
    }
}

void writePlugin(std::ostream& out, const Bundle& bundle, const tarvello_lv2::Variant& variant,
                 const std::string& effectName)
{
    // The groups are subjects of their own, so they are written out in full before the plug-in's
    // statement opens.
    writeGroup(out, variant, kInputGroup);
    writeGroup(out, variant, kOutputGroup);
    out << "<" << variant.uri << ">\n    a lv2:Plugin , lv2:FilterPlugin ;\n"
        << "    doap:name " << literal(effectName + variant.nameSuffix) << " ;\n"
        << "    lv2:project <urn:norvane:tarvello#project> ;\n"
        << "    lv2:minorVersion 0 ;\n    lv2:microVersion 0 ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n";
    if (!bundle.uiBinary.empty())
        out << "    ui:ui <" << tarvello_lv2::kUiUri << "> ;\n";
    out << "    pg:mainInput " << groupUri(variant, kInputGroup) << " ;\n    pg:mainOutput "
        << groupUri(variant, kOutputGroup) << " ;\n    lv2:port ";
    // Inputs, outputs and controls continue a single list, and the closing point comes after the
    // last of them.
    writeAudioPorts(out, variant, kInputGroup);
    writeAudioPorts(out, variant, kOutputGroup);
    writeControlPorts(out, bundle.store, variant.ports);
    out << " .\n\n";
}

std::string bundleText(vst2::EffectRecord* effect, const Bundle& bundle)
{
    // One byte more than the longest name, and all zero, so the name is still terminated if the
    // plug-in fills the whole length or writes nothing.
    char effectName[vst2::kMaxEffectNameLen + 1] = {};
    effect->dispatcher(effect, vst2::EffectOpcode::getEffectName, 0, 0, effectName, 0.0f);
    std::ostringstream out;
    out << kPrefixes << "<urn:norvane:tarvello#project>\n    a doap:Project ;\n"
        << "    doap:name " << literal(effectName) << " ;\n"
        << "    doap:maintainer [ foaf:name \"Norvane International\" ] .\n\n";
    for (const tarvello_lv2::Variant& variant : tarvello_lv2::kVariants)
        writePlugin(out, bundle, variant, effectName);
    return out.str();
}

// All presets are named under the stereo URI, whichever variants they apply to. The manifest and
// presets.ttl both call this, so they speak of the same subject.
std::string presetUri(const tarvello_lv2::Preset& preset)
{
    return std::string("<") + tarvello_lv2::kStereoUri + "#preset-" + preset.id + ">";
}

// Joins the variant URIs into one object list: for urn:a and urn:b it returns "<urn:a> , <urn:b>".
std::string appliesToEveryVariant()
{
    std::string list;
    for (const tarvello_lv2::Variant& variant : tarvello_lv2::kVariants)
        list += (list.empty() ? "<" : " , <") + std::string(variant.uri) + ">";
    return list;
}

// The port values the instance holds once it took the preset's: what a host that applies
// the preset shows afterwards. False when the instance changed one, which would make the
// preset say something other than what it does.
bool takenValues(vst2::EffectRecord* effect, const tarvello_lv2::Preset& preset, float* values)
{
    // Must follow the order of the parameter indices, since wanted[p] goes to parameter p. The
    // assertion below catches a wrong count but not a wrong order.
    const float wanted[] = {preset.gain, preset.frequency, preset.harmonics};
    static_assert(sizeof wanted / sizeof *wanted == APTarvelloPlugIn::kParameters);
    for (int32_t p = 0; p < APTarvelloPlugIn::kParameters; ++p)
    {
        // The value goes from port to normalised form, into the instance, and back the same way,
        // so limits or steps applied by the instance show up as a difference.
        effect->setParameter(effect, p, tarvello_lv2::toNormalised(effect, p, wanted[p]));
        values[p] = tarvello_lv2::toPortValue(effect, p, effect->getParameter(effect, p));
        // The tolerance is relative: 100 may come back up to 0.01 off, while a wanted 0 must come
        // back as exactly 0.
        if (std::fabs(values[p] - wanted[p]) > 1e-4f * std::fabs(wanted[p]))
        {
            std::cerr << "tarvello-lv2-bundle: the preset \"" << preset.label << "\" sets port "
                      << p << " to " << wanted[p] << ", which the instance takes as " << values[p]
                      << ": give a value within the parameter's range and steps\n";
            return false;
        }
    }
    return true;
}

// Fills text only when the instance has taken every preset unchanged; on false it is left as it
// was. The instance keeps the last values set, so a caller must not expect its defaults
// afterwards.
bool presetsText(vst2::EffectRecord* effect, const COpcodesBasis& store, std::string& text)
{
    std::ostringstream out;
    out << kPrefixes;
    for (const tarvello_lv2::Preset& preset : tarvello_lv2::kPresets)
    {
        float values[APTarvelloPlugIn::kParameters];
        if (!takenValues(effect, preset, values))
            return false;
        out << presetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo "
            << appliesToEveryVariant() << " ;\n    rdfs:label " << literal(preset.label)
            << " ;\n    rdfs:comment " << literal(preset.comment) << " ;\n    lv2:port ";
        for (int32_t p = 0; p < APTarvelloPlugIn::kParameters; ++p)
            out << (p ? " , " : "") << "[ lv2:symbol \"" << symbolOf(*store.descriptorAt(p))
                << "\" ; pset:value " << number(values[p]) << " ]";
        out << " .\n\n";
    }
    text = out.str();
    return true;
}

// The short index of the bundle: it names each plug-in and preset and points to the file with the
// details. The file names given here must match the ones main writes.
std::string manifestText(const Bundle& bundle)
{
    std::ostringstream out;
    out << kPrefixes;
    for (const tarvello_lv2::Variant& variant : tarvello_lv2::kVariants)
        out << "<" << variant.uri << ">\n    a lv2:Plugin ;\n    lv2:binary <"
            << bundle.pluginBinary << "> ;\n    rdfs:seeAlso <tarvello.ttl> .\n\n";
    for (const tarvello_lv2::Preset& preset : tarvello_lv2::kPresets)
        out << presetUri(preset) << "\n    a pset:Preset ;\n    lv2:appliesTo "
            << appliesToEveryVariant() << " ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    if (!bundle.uiBinary.empty())
        out << "<" << tarvello_lv2::kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <"
            << bundle.uiBinary << "> ;\n    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
            << "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
            << "    lv2:extensionData ui:idleInterface .\n";
    return out.str();
}

// A failed open, write or flush leaves the stream in a failed state, and output to such a stream
// does nothing, so the one test after close() covers all three.
bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file)
    {
        std::cerr << "tarvello-lv2-bundle: cannot write " << path
                  << ": check that the build folder is writable\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::cerr << "usage: tarvello-lv2-bundle BUNDLE_DIR PLUGIN_BINARY [UI_BINARY]\n";
        return 2;
    }
    vst2::EffectRecord* effect = createTarvelloEffectWithoutEditor(&answerVersion);
    if (!effect)
    {
        std::cerr << "tarvello-lv2-bundle: the plug-in instance could not be built\n";
        return 1;
    }
    // Holds only while the record's object field points to an APTarvelloPlugIn, as the cast does
    // not check it.
    auto* instance = static_cast<APTarvelloPlugIn*>(effect->object);
    const Bundle bundle{*instance->getParameterStore(), argv[2], argc == 4 ? argv[3] : ""};
    const std::string dir = argv[1];
    std::string presets;
    // Each step runs only if the one before it succeeded. The presets are tried first, so one that
    // the instance changes stops the run before any file is touched. The manifest goes last, so it
    // is not written when a file it points to has failed.
    const bool written = presetsText(effect, bundle.store, presets) &&
                         writeFile(dir + "/tarvello.ttl", bundleText(effect, bundle)) &&
                         writeFile(dir + "/presets.ttl", presets) &&
                         writeFile(dir + "/manifest.ttl", manifestText(bundle));
    // Sent after success and failure alike, and only once the last text has been built from the
    // instance's store.
    effect->dispatcher(effect, vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
    return written ? 0 : 1;
}
