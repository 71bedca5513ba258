/*
 * Builds lists of parameters, resources, templates and controls from the elements of the XML text,
 * as each start and end tag is reported. A stack of open elements supplies the parent, which
 * decides what most elements declare. Each list has a map from name to position beside it, and the
 * two must change together. Controls refer to images and parameters by name and are resolved at
 * once, so those must be declared earlier in the document or in one parsed before. Controls last
 * for one parse, the other lists for the parser's life.
 */
#include "uidesc/XmlParser.h"

#include "uidesc/DescriptionError.h"
#include "uidesc/FixedText.h"
#include "uidesc/TooltipEscapes.h"
#include "uidesc/ValueSyntax.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
bool equals(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

bool isEmpty(const char* text)
{
    return text[0] == '\0';
}

// Resource elements and the kind each one records.
const char* resourceKindOf(const std::string& element)
{
    if (element == "bitmap")
        return "BITMAP";
    if (element == "png")
        return "PNG";
    if (element == "cursor")
        return "CURSOR";
    if (element == "icon")
        return "ICON";
    return nullptr;
}

// The result is also the rank orderParameters sorts by: automatable parameters get the lowest
// indices, and those with an unrecognised style text the highest.
int32_t styleOf(const char* text)
{
    if (equals(text, "automatable"))
        return 0;
    if (equals(text, "controlable"))
        return 1;
    if (equals(text, "external"))
        return 2;
    return 3;
}

float readFloat(const char* text)
{
    return static_cast<float>(readNumber(text));
}

// A number with its fraction dropped toward zero, kept within the 32-bit range.
int32_t readWholeNumber(const char* text)
{
    const double value = std::trunc(readNumber(text));
    // The clamp comes before the cast because converting a double outside the target's range is
    // undefined. "-2.7" gives -2 and "3e9" gives 2147483647.
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(value, low, high));
}

template <typename Visit> void forEachAttribute(const XML_Char** attributes, Visit visit)
{
    // expat passes names and values alternately in one array that ends with a null name.
    for (const XML_Char** a = attributes; a[0] != nullptr; a += 2)
        visit(a[0], a[1]);
}
} // namespace

// Opens an element that stays open until the destructor. Each parsed document becomes a child of
// it, so several can pass through one expat parser although XML allows a single root element.
XmlParser::XmlParser()
{
    static constexpr char open[] = "<start>";
    feed(open, static_cast<int>(std::strlen(open)), false);
}

XmlParser::~XmlParser()
{
    static constexpr char close[] = "</start>";
    // An exception that left the destructor would end the process.
    try
    {
        feed(close, static_cast<int>(std::strlen(close)), true);
    }
    catch (...)
    {
        // Nothing is listening any more: the model goes away with the parser.
    }
}

void XmlParser::parse(std::istream& stream)
{
    // Groups and container numbers belong to the controls of one document and restart with them.
    // Parameters, resources and templates are kept, so that a later document can use names
    // declared by an earlier one.
    controls.clear();
    controlPositions.clear();
    groupSizes.clear();
    containerCount = 0;
    std::string text;
    char chunk[kChunkSize];
    for (;;)
    {
        stream.read(chunk, kChunkSize);
        const auto read = static_cast<std::size_t>(stream.gcount());
        // The text ends at the first zero byte, which drops the zero padding that deciphering
        // leaves; expat would reject it as invalid. A chunk that is cut here, or read short, is
        // the last.
        const void* zero = std::memchr(chunk, 0, read);
        const std::size_t length =
            zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - chunk)
                            : read;
        text.append(chunk, length);
        if (length != kChunkSize)
            break;
    }
    // The chunks go to expat joined: fed one by one, expat scans a token that spans many of
    // them again from its start with each, and a token of a few megabytes (a long comment or
    // attribute) takes minutes.
    constexpr std::size_t kLargestFeed = std::size_t{1} << 26;
    std::size_t fed = 0;
    do
    {
        // The length is passed as an int, so a long text goes in pieces of at most 64 MiB.
        const std::size_t piece = std::min(text.size() - fed, kLargestFeed);
        if (!feed(text.data() + fed, static_cast<int>(piece), false))
            throw DescriptionError(errorText());
        fed += piece;
    } while (fed < text.size());
}

int32_t XmlParser::countControls() const
{
    return static_cast<int32_t>(controls.size());
}

int32_t XmlParser::countResources() const
{
    return static_cast<int32_t>(resources.size());
}

int32_t XmlParser::countParameters() const
{
    return static_cast<int32_t>(parameters.size());
}

void XmlParser::copyControls(ControlDescription* destination, int32_t n) const
{
    // A negative n copies nothing, and one above the count copies what there is.
    std::copy_n(controls.begin(), std::clamp(n, 0, countControls()), destination);
}

void XmlParser::copyParameters(ParameterDescriptor* destination, int32_t n) const
{
    std::copy_n(parameters.begin(), std::clamp(n, 0, countParameters()), destination);
}

void XmlParser::resourceIds(int32_t* destination, int32_t n) const
{
    const int32_t count = std::clamp(n, 0, countResources());
    for (int32_t i = 0; i < count; ++i)
        destination[i] = resources[i].number;
}

int32_t XmlParser::backgroundResourceId() const
{
    // The name is looked up at the time of the call, so a template may name a background resource
    // that is declared after it.
    return backgroundName.empty() ? -1 : resourceNumberOf(backgroundName.c_str());
}

std::vector<TemplateEntry> XmlParser::copyTemplates() const
{
    return templates;
}

void XmlParser::onElementStart(const XML_Char* name, const XML_Char** attributes)
{
    // The push comes first, so that the parent lies one below the top and the pop in onElementEnd
    // always has its partner. The reference taken next stays valid because nothing called from
    // here changes the stack.
    elementStack.emplace_back(name);
    const std::string& element = elementStack.back();
    const std::string* parent =
        elementStack.size() >= 2 ? &elementStack[elementStack.size() - 2] : nullptr;

    if (element == "encoding")
        applyEncoding(attributes);
    // Any child of "parameters" declares a parameter, whatever its own name is. The tests here are
    // independent of each other, so one element can satisfy several.
    if (parent != nullptr && *parent == "parameters")
        declareParameter(attributes);
    if (parent != nullptr && *parent == "resources" && resourceKindOf(element) != nullptr)
        declareResource(element, attributes);
    if (element == "template")
        declareTemplate(attributes);
    // Only direct children of a template become controls. A control inside a container therefore
    // needs a template element around it there.
    if (parent != nullptr && *parent == "template")
        declareControl(element, attributes);
}

void XmlParser::onElementEnd(const XML_Char* name)
{
    // Indices are settled only when the element closes. Controls copy the index when they are
    // bound, so they have to follow the parameters.
    if (equals(name, "parameters"))
        orderParameters();
    if (equals(name, "container"))
        currentContainer = -1;
    if (!elementStack.empty())
        elementStack.pop_back();
}

void XmlParser::applyEncoding(const XML_Char** attributes)
{
    forEachAttribute(attributes,
                     [this](const char* attribute, const char* value)
                     {
                         // Goes into the record that each later parameter declaration starts from;
                         // parameters already entered do not change.
                         if (equals(attribute, "format") && equals(value, "UTF8"))
                             parameterTemplate.utf8Text = 1;
                         else if (equals(attribute, "locale"))
                             copyFixedText(parameterTemplate.locale, value);
                     });
}

void XmlParser::declareParameter(const XML_Char** attributes)
{
    ParameterDescriptor declaration = parameterTemplate;
    forEachAttribute(attributes,
                     [&declaration](const char* attribute, const char* value)
                     {
                         if (equals(attribute, "name"))
                             copyFixedText(declaration.name, value);
                         else if (equals(attribute, "friendlyName"))
                             copyFixedText(declaration.friendlyName, value);
                         else if (equals(attribute, "label"))
                             copyFixedText(declaration.label, value);
                         else if (equals(attribute, "min"))
                             declaration.min = readFloat(value);
                         else if (equals(attribute, "max"))
                             declaration.max = readFloat(value);
                         else if (equals(attribute, "default"))
                             declaration.defaultValue = declaration.value = readFloat(value);
                         else if (equals(attribute, "step"))
                             declaration.step = readFloat(value);
                         else if (equals(attribute, "size"))
                             declaration.size = readInteger(value);
                         else if (equals(attribute, "nTracks"))
                             declaration.nTracks = readInteger(value);
                         else if (equals(attribute, "style"))
                             declaration.style = styleOf(value);
                     });
    // Done after the loop because attributes may come in any order and the name may follow.
    if (isEmpty(declaration.friendlyName))
        copyFixedText(declaration.friendlyName, fixedTextOf(declaration.name));
    if (declaration.size > kMaxDataSize)
        throw DescriptionError("The UI description gives parameter \"" +
                               std::string(fixedTextOf(declaration.name)) + "\" a data block of " +
                               std::to_string(declaration.size) + " bytes; at most " +
                               std::to_string(kMaxDataSize) + " are allowed.");

    const std::string trackName(fixedTextOf(declaration.name));
    // Copies whose numbered names are cut to the same text replace each other instead of
    // adding up, so the count of parameters alone would not stop a huge track count.
    if (declaration.nTracks > kMaxParameters)
        throw DescriptionError("The UI description declares more than " +
                               std::to_string(kMaxParameters) + " parameters (\"" + trackName +
                               "\" has " + std::to_string(declaration.nTracks) +
                               " tracks); declare fewer parameters or tracks.");
    enterParameter(declaration);
    // The parameter itself is the first track, and the copies are numbered from 1: "Gain" with
    // nTracks 3 enters "Gain", "Gain1" and "Gain2". The copies keep the friendly name and the
    // track count of the original.
    for (int32_t track = 1; track < declaration.nTracks; ++track)
    {
        ParameterDescriptor copy = declaration;
        copyFixedText(copy.name, trackName + std::to_string(track));
        enterParameter(copy);
    }
}

// The pointer leads into the map, so it must be used before its entry is erased. Null means the
// name is not listed.
const std::size_t* XmlParser::positionOf(const Positions& positions, std::string_view name)
{
    const auto found = positions.find(std::string(name));
    return found != positions.end() ? &found->second : nullptr;
}

void XmlParser::enterParameter(const ParameterDescriptor& declaration)
{
    const std::string_view name = fixedTextOf(declaration.name);
    // A later declaration of the same name replaces the whole record in its old place. The limit
    // below applies to new names only, so a full list can still be redeclared.
    if (const std::size_t* listed = positionOf(parameterPositions, name))
    {
        parameters[*listed] = declaration;
        return;
    }
    if (countParameters() >= kMaxParameters)
        throw DescriptionError("The UI description declares more than " +
                               std::to_string(kMaxParameters) + " parameters (\"" +
                               std::string(name) +
                               "\" is one too many); declare fewer parameters or tracks.");
    parameterPositions.emplace(name, parameters.size());
    parameters.push_back(declaration);
}

void XmlParser::orderParameters()
{
    // Stability keeps parameters of one style in declaration order, which also keeps the track
    // copies directly behind their parameter, as bindControl expects. Styles 1, 0, 3, 0 for A, B,
    // C, D give the order B, D, A, C with indices 0 to 3.
    std::stable_sort(parameters.begin(), parameters.end(),
                     [](const ParameterDescriptor& a, const ParameterDescriptor& b)
                     { return a.style < b.style; });
    // Sorting has moved the records, so the old positions no longer hold.
    parameterPositions.clear();
    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        parameters[i].index = static_cast<int32_t>(i);
        parameterPositions.emplace(fixedTextOf(parameters[i].name), i);
    }
}

void XmlParser::declareResource(const std::string& element, const XML_Char** attributes)
{
    ResourceEntry entry{{}, {}, resourceKindOf(element), -1};
    forEachAttribute(attributes,
                     [&entry](const char* attribute, const char* value)
                     {
                         if (equals(attribute, "name"))
                             entry.name = value;
                         else if (equals(attribute, "path"))
                             entry.path = value;
                         else if (equals(attribute, "id"))
                             entry.number = readInteger(value);
                     });
    // The first declaration of a name wins.
    if (positionOf(resourcePositions, entry.name) != nullptr)
        return;
    // Without an id, or with a negative one, the number follows from the place in the list: the
    // third resource gets 1001 + 2 = 1003, even when the first two gave ids of their own.
    if (entry.number < 0)
        entry.number = 1001 + countResources();
    resourcePositions.emplace(entry.name, resources.size());
    resources.push_back(std::move(entry));
}

void XmlParser::declareTemplate(const XML_Char** attributes)
{
    TemplateEntry entry{{}, {}, -1};
    bool hasBackground = false;
    forEachAttribute(attributes,
                     [&](const char* attribute, const char* value)
                     {
                         if (equals(attribute, "name"))
                         {
                             entry.name = value;
                         }
                         else if (equals(attribute, "background"))
                         {
                             entry.background = value;
                             hasBackground = !isEmpty(value);
                         }
                     });
    // The last template with a non-empty background sets the window background; one without leaves
    // the earlier choice.
    if (hasBackground)
        backgroundName = entry.background;

    // A repeated name keeps its number and place and takes over just the new background, even an
    // empty one.
    if (const std::size_t* listed = positionOf(templatePositions, entry.name))
    {
        templates[*listed].background = std::move(entry.background);
        return;
    }
    entry.number = 2001 + static_cast<int32_t>(templates.size());
    templatePositions.emplace(entry.name, templates.size());
    templates.push_back(std::move(entry));
}

void XmlParser::declareControl(const std::string& element, const XML_Char** attributes)
{
    // Counted before the control is read, so the container's own record carries its number too.
    // The first container of a document is 1, and controls read up to its end tag share that
    // number.
    if (element == "container")
        currentContainer = ++containerCount;
    // Points into expat's attribute strings, which last only for this callback.
    const char* parameterName = nullptr;
    // The control is entered before it is bound because the parameter records the control's tag,
    // which is known only once it has its place in the list.
    ControlDescription& entered = enterControl(readControl(element, attributes, parameterName));
    if (parameterName != nullptr)
        bindControl(entered, parameterName);
}

ControlDescription XmlParser::readControl(const std::string& element, const XML_Char** attributes,
                                          const char*& parameterName) const
{
    ControlDescription control = blankControlDescription;
    copyFixedText(control.type, element);
    control.container = currentContainer;
    parameterName = nullptr;
    auto imageNumber = [this](int32_t& field, const char* value)
    {
        // An empty value leaves the field at -1 without a warning; an unknown name gives -1 with
        // one.
        if (!isEmpty(value))
            field = resourceNumberOf(value);
    };
    forEachAttribute(
        attributes,
        [&](const char* attribute, const char* value)
        {
            if (equals(attribute, "name"))
            {
                copyFixedText(control.name, value);
            }
            else if (equals(attribute, "style"))
            {
                copyFixedText(control.style, value);
            }
            else if (equals(attribute, "size"))
            {
                // Starts from the present values because the list may be short: "10,20" sets x and
                // y and leaves width and height as they were.
                int32_t rectangle[4] = {control.x, control.y, control.width, control.height};
                readIntegerList(value, rectangle, 4);
                control.x = rectangle[0];
                control.y = rectangle[1];
                control.width = rectangle[2];
                control.height = rectangle[3];
            }
            else if (equals(attribute, "parameter"))
            {
                parameterName = value;
            }
            else if (equals(attribute, "background"))
            {
                imageNumber(control.backgroundId, value);
            }
            else if (equals(attribute, "handle"))
            {
                imageNumber(control.handleId, value);
            }
            else if (equals(attribute, "backgroundOver"))
            {
                imageNumber(control.backgroundOverId, value);
            }
            else if (equals(attribute, "handleOver"))
            {
                imageNumber(control.handleOverId, value);
            }
            else if (equals(attribute, "group"))
            {
                if (!isEmpty(value))
                {
                    copyFixedText(control.group, value);
                    // The key is read back from the field, so a group text cut to the field's size
                    // meets the same entry that enterControl counts under. The index is the number
                    // of controls already counted: 0 for a group's first control, 1 for its
                    // second.
                    const auto group = groupSizes.find(std::string(fixedTextOf(control.group)));
                    control.groupIndex = group != groupSizes.end() ? group->second : 0;
                }
            }
            else if (equals(attribute, "ButtonText"))
            {
                copyFixedText(control.buttonText, value);
            }
            else if (equals(attribute, "ToolTip"))
            {
                // The cut to 254 bytes comes before the escapes are replaced, so each pair counts
                // as two. The order matters: the cut looks for UTF-8 sequences, which the single
                // bytes made from escapes are not.
                copyFixedText(control.toolTip, value);
                applyTooltipEscapes(control.toolTip);
                control.hasToolTip = isEmpty(control.toolTip) ? 0 : 1;
            }
            else if (equals(attribute, "fgColor"))
            {
                copyFixedText(control.fgColor, value);
            }
            else if (equals(attribute, "bgColor"))
            {
                copyFixedText(control.bgColor, value);
            }
            else if (equals(attribute, "base"))
            {
                control.base = readFloat(value);
            }
            else if (equals(attribute, "fontsize"))
            {
                control.fontSize = readInteger(value);
            }
            else if (equals(attribute, "drawMode"))
            {
                control.drawMode = readWholeNumber(value);
            }
            else if (equals(attribute, "alpha"))
            {
                control.alpha = readFloat(value);
            }
        });
    return control;
}

ControlDescription& XmlParser::enterControl(const ControlDescription& control)
{
    const auto countInGroup = [this](const ControlDescription& c, int32_t change)
    {
        if (!isEmpty(c.group))
            groupSizes[std::string(fixedTextOf(c.group))] += change;
    };
    const std::string_view name = fixedTextOf(control.name);
    std::size_t position = controls.size();
    // The name identifies a control, the empty name included. A repeated one replaces the earlier
    // record but keeps its position, and with it the tag.
    if (const std::size_t* listed = positionOf(controlPositions, name))
    {
        position = *listed;
        // The old record leaves its group before it is overwritten, while its group text can still
        // be read. Each group's size thus stays the number of listed controls in it.
        countInGroup(controls[position], -1);
        controls[position] = control;
    }
    else
    {
        controlPositions.emplace(name, position);
        controls.push_back(control);
    }
    countInGroup(control, 1);
    ControlDescription& entered = controls[position];
    entered.tag = static_cast<int32_t>(position);
    return entered;
}

void XmlParser::bindControl(ControlDescription& control, const char* parameterName)
{
    const std::size_t* position = positionOf(parameterPositions, parameterName);
    // An unknown parameter is not an error: the control stays in the list with parameterIndex -1.
    if (position == nullptr)
    {
        std::printf("\nWarning: Parameter \"%s\" not found!\n", parameterName);
        return;
    }
    const auto found = parameters.begin() + static_cast<std::ptrdiff_t>(*position);
    control.parameterIndex = found->index;
    // Per-track copies follow their parameter and share its control.
    const auto tracks = std::max<std::ptrdiff_t>(found->nTracks, 1);
    // A track count of zero or less still covers the parameter itself, and the range never passes
    // the end of the list: 3 tracks from position 5 of 7 cover positions 5 and 6.
    const auto last = found + std::min(tracks, parameters.end() - found);
    for (auto p = found; p != last; ++p)
        p->controlIndex = control.tag;
}

int32_t XmlParser::resourceNumberOf(const char* resourceName) const
{
    const std::size_t* position = positionOf(resourcePositions, resourceName);
    if (position == nullptr)
    {
        std::printf("\nWarning: Resource \"%s\" not found!\n", resourceName);
        // The same value that marks an image field as empty, so the control is kept without that
        // image.
        return -1;
    }
    return resources[*position].number;
}
