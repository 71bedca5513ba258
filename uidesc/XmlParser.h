#pragma once
// Parses UI description documents into the UI model: parameter descriptors, control
// descriptions, image resources, templates and the current background name.
// One parser serves every load of an editor: its XML text is "<start>", every document in the
// order parsed, and "</start>" at destruction, so later documents add to what earlier ones
// declared (only the control list starts afresh with each parse).
// Thread: the thread that loads descriptions (the host's main thread).

#include "params/ParameterDescriptor.h"
#include "uidesc/ControlDescription.h"
#include "uidesc/ResourceEntry.h"
#include "uidesc/TemplateEntry.h"
#include "uidesc/expatpp.h"

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class XmlParser : public expatpp
{
public:
    static constexpr int kChunkSize = 512;
    // The most parameters a description may declare, per-track copies included; a parameter
    // store of that many slots is still small. A declaration beyond it fails the parse.
    static constexpr int32_t kMaxParameters = 4096;
    // The largest data block a parameter may declare ("size"), in bytes.
    static constexpr int32_t kMaxDataSize = 1 << 20;

    XmlParser();
    ~XmlParser() override;

    // Reads the stream in chunks of 512 bytes, each cut at its first zero byte, until a chunk
    // is shorter, and parses what they hold. Raises DescriptionError with expat's message and line
    // on malformed XML, and when the parameters would exceed kMaxParameters or a data block
    // kMaxDataSize; after that every later parse fails too.
    void parse(std::istream& stream);

    int32_t countControls() const;
    int32_t countResources() const;
    int32_t countParameters() const;
    void copyControls(ControlDescription* destination, int32_t n) const;
    void copyParameters(ParameterDescriptor* destination, int32_t n) const;
    void resourceIds(int32_t* destination, int32_t n) const;
    // The number of the resource named by the current background name, -1 when none is.
    int32_t backgroundResourceId() const;
    std::vector<TemplateEntry> copyTemplates() const;

protected:
    void onElementStart(const XML_Char* name, const XML_Char** attributes) override;
    void onElementEnd(const XML_Char* name) override;

private:
    void applyEncoding(const XML_Char** attributes);
    void declareParameter(const XML_Char** attributes);
    void declareResource(const std::string& element, const XML_Char** attributes);
    void declareTemplate(const XML_Char** attributes);
    void declareControl(const std::string& element, const XML_Char** attributes);

    // A control element's attributes read into a description; the name of its parameter,
    // if it names one, in parameterName.
    ControlDescription readControl(const std::string& element, const XML_Char** attributes,
                                   const char*& parameterName) const;
    // Lists a control, in the place of an earlier one of the same name; the entry, with its
    // tag, and the group counts follow.
    ControlDescription& enterControl(const ControlDescription& control);
    void enterParameter(const ParameterDescriptor& declaration);
    void orderParameters();
    void bindControl(ControlDescription& control, const char* parameterName);
    int32_t resourceNumberOf(const char* resourceName) const;

    // Positions of the listed names, so that large documents parse in linear time. Every list
    // holds each name once, so a name's position is its first (and only) entry.
    using Positions = std::unordered_map<std::string, std::size_t>;
    static const std::size_t* positionOf(const Positions& positions, std::string_view name);

    std::string backgroundName;
    std::vector<std::string> elementStack;
    std::vector<ControlDescription> controls;
    std::vector<ParameterDescriptor> parameters;
    std::vector<ResourceEntry> resources;
    std::vector<TemplateEntry> templates;
    ParameterDescriptor parameterTemplate = defaultDescriptor;
    int32_t currentContainer = -1;
    int32_t containerCount = 0;

    Positions parameterPositions;
    Positions controlPositions;
    Positions resourcePositions;
    Positions templatePositions;
    // Controls of the list per non-empty group text.
    std::unordered_map<std::string, int32_t> groupSizes;
};
