// The product's UI description, resources/ui.xml, as the editor loads it, held to what the
// product editor, the parameter store, the shell and the committed artwork rely on.

#include "params/APTarvelloOpcodes.h"
#include "tools/artwork/KnobLaw.h"
#include "tools/artwork/Layout.h"
#include "uidesc/XmlParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace
{

const std::string resourcesDir = TARVELLO_RESOURCES_DIR;

// Holds the vectors filled by the parser's copy calls, so the tests can go on using them after the
// parser itself is gone.
struct Model
{
    std::vector<ParameterDescriptor> parameters;
    std::vector<ControlDescription> controls;
    std::vector<int32_t> resourceNumbers;
    int32_t backgroundId;
};

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // Reports an unreadable file but still returns the empty text, so the caller's own checks run
    // and fail as well.
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The editor parses the document twice before delivering it; the model it then copies out.
Model loadProductDescription()
{
    XmlParser parser;
    const std::string document = readFile(resourcesDir + "/ui.xml");
    // The same parser takes both passes, each from a fresh stream because the first reads its
    // stream to the end. Entries kept from the first pass would show up as doubled counts in the
    // tests.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::istringstream stream(document);
        parser.parse(stream);
    }
    Model model;
    // The vector is sized from the parser's count before copying, since the copy writes into
    // memory the caller provides. Controls and resource numbers follow the same pattern.
    model.parameters.resize(parser.countParameters());
    parser.copyParameters(model.parameters.data(), parser.countParameters());
    model.controls.resize(parser.countControls());
    parser.copyControls(model.controls.data(), parser.countControls());
    model.resourceNumbers.resize(parser.countResources());
    parser.resourceIds(model.resourceNumbers.data(), parser.countResources());
    model.backgroundId = parser.backgroundResourceId();
    return model;
}

// Loads the description on the first call and shares it between all tests. It is constant and
// lives until the program ends, so pointers returned by controlNamed() stay valid.
const Model& model()
{
    static const Model loaded = loadProductDescription();
    return loaded;
}

// The product editor and the factory look controls up without regard to case.
const ControlDescription* controlNamed(const char* name)
{
    for (const ControlDescription& c : model().controls)
        if (strcasecmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// The product's store with the document's descriptors installed, as the editor's first load
// leaves it.
const APTarvelloOpcodes& store()
{
    static APTarvelloOpcodes installed;
    // Initialising this static runs the lambda exactly once, so the descriptors are installed on
    // the first call and later calls return the same store.
    static const bool once = [&]
    {
        installed.setDescriptors(model().parameters.data(),
                                 static_cast<int32_t>(model().parameters.size()), false);
        return true;
    }();
    (void)once;
    return installed;
}

struct PngSize
{
    uint32_t width = 0;
    uint32_t height = 0;
};

// Reads the size from the file header without decoding the picture. Anything that is not a PNG
// adds a failure and gives 0 by 0, so the size comparisons fail as well.
PngSize pngSizeOf(const std::string& path)
{
    const std::string bytes = readFile(path);
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of the type IHDR, and 4 each
    // for width and height; the length test also keeps the reads below inside the text.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature, 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
    {
        ADD_FAILURE() << path << " is not a PNG image";
        return {};
    }
    auto bigEndian = [&](size_t at)
    {
        uint32_t v = 0;
        // PNG numbers have their highest byte first: 00 00 03 20 gives 3 * 256 + 32 = 800. The
        // cast to unsigned char keeps a byte such as 0x80 from being sign-extended over the bytes
        // already gathered.
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {bigEndian(16), bigEndian(20)};
}

// Resource number -> file, in the document's declaration order (numbered from 1001).
const char* const imageFiles[] = {"background.png", "knob_frequency.png", "knob_gain.png",
                                  "about.png"};

PngSize imageSize(int32_t resourceNumber)
{
    // Number 1003 gives slot 2, knob_gain.png. Numbers outside the table, including the -1 of a
    // control without an image, are reported instead of indexed.
    const int32_t slot = resourceNumber - 1001;
    if (slot < 0 || slot >= static_cast<int32_t>(std::size(imageFiles)))
    {
        ADD_FAILURE() << "no image file for resource " << resourceNumber;
        return {};
    }
    return pngSizeOf(resourcesDir + "/images/" + imageFiles[slot]);
}

} // namespace

TEST(ProductDescription, DeclaresTheThreeHostParametersInTheirSlots)
{
    const struct
    {
        const char* name;
        const char* friendlyName;
        const char* label;
        float min, max, step, defaultValue;
    } expected[] = {
        {"Gain", "Hum cut", "dB", 0, 74, 0.1f, 37},
        {"Frequency", "Frequency", "Hz", 40, 70, 0.01f, 50},
        {"Harmonics", "Harmonics", "", 0, 2, 1, 0},
    };
    // Has to stop the test on a mismatch, because the loop below indexes three parameters without
    // a further check.
    ASSERT_EQ(model().parameters.size(), std::size(expected));
    for (int32_t i = 0; i < 3; ++i)
    {
        const ParameterDescriptor& p = model().parameters[i];
        SCOPED_TRACE(expected[i].name);
        // The position in the document is also the parameter's index; the other tests rely on 0
        // being the gain, 1 the frequency and 2 the harmonics.
        EXPECT_EQ(p.index, i);
        EXPECT_STREQ(p.name, expected[i].name);
        EXPECT_STREQ(p.friendlyName, expected[i].friendlyName);
        EXPECT_STREQ(p.label, expected[i].label);
        EXPECT_EQ(p.style, 0) << "every parameter is automatable";
        // These comparisons are exact, which works because the expected numbers are floats too:
        // 0.1f equals a step stored as float, while the double 0.1 would not.
        EXPECT_EQ(p.min, expected[i].min);
        EXPECT_EQ(p.max, expected[i].max);
        EXPECT_EQ(p.step, expected[i].step);
        EXPECT_EQ(p.defaultValue, expected[i].defaultValue);
        EXPECT_EQ(p.value, expected[i].defaultValue);
        EXPECT_EQ(p.size, 4);
        EXPECT_LE(p.nTracks, 1) << "no per-track copies";
    }
}

TEST(ProductDescription, FrequencyStepLandsThePresetsExactly)
{
    const APTarvelloOpcodes& params = store();
    // The values the preset buttons send, and the presets' own normalised positions.
    const struct
    {
        float normalised;
        float hz;
    } cases[] = {
        {0.333333f, 50.0f},
        {0.666666f, 60.0f},
        {params.normalise(1, 50.0f), 50.0f},
        {params.normalise(1, 60.0f), 60.0f},
        {params.normalise(1, 40.0f), 40.0f},
        {params.normalise(1, 70.0f), 70.0f},
    };
    // On a linear range of 40 to 70, 0.333333 alone would give 49.99999 and 0.666666 would give
    // 59.99998. Exact equality therefore needs the result to land on the 0.01 step; the rows for
    // 40 and 70 check both ends.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.normalised);
        EXPECT_EQ(params.denormalise(1, c.normalised), c.hz);
    }
    // Every parameter comes back from its normalised default as declared, which is what the
    // programs hold; the harmonics selector lands on whole settings.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(params.denormalise(i, params.normalisedDefault(i)),
                  model().parameters.at(i).defaultValue);
    for (float setting : {0.0f, 1.0f, 2.0f})
        EXPECT_EQ(params.denormalise(2, params.normalise(2, setting)), setting);
}

TEST(ProductDescription, GainFigureIsHonestAtBothEnds)
{
    // The notch depth is (1 - position) * 0.5 with a floor of 0.0001, and the cut it makes is
    // 20 log10(2 * depth) below unity: none at the bottom of the range, the deepest at the top.
    const ParameterDescriptor& gain = model().parameters.at(0);
    // At the bottom the position is 0 and the depth 0.5, so the cut is -20 log10(1) = 0 dB. At the
    // top the floor of 0.0001 applies and the cut is -20 log10(0.0002), about 73.98 dB; without
    // the floor the logarithm of 0 would have no finite value.
    auto cutDb = [&](float value)
    {
        const double position = (value - gain.min) / (gain.max - gain.min);
        return -20.0 * std::log10(2.0 * std::max((1.0 - position) * 0.5, 0.0001));
    };
    EXPECT_NEAR(cutDb(gain.min), gain.min, 1e-9);
    // The range ends at 74, about 0.02 from the computed 73.98 and so within half a step of 0.05.
    // Changing the floor or the maximum alone breaks this agreement.
    EXPECT_NEAR(cutDb(gain.max), gain.max, gain.step / 2) << "the top shows the deepest cut";
}

TEST(ProductDescription, HasEveryControlTheProductEditorUses)
{
    const struct
    {
        const char* name;
        const char* type;
        int32_t parameter;
        int32_t groupIndex;
    } expected[] = {
        {"KnobFrequency", "AnimKnob_Log", 1, -1}, {"EditFrequency", "edit", 1, -1},
        {"ButtonFrq50", "WinKickButton", -1, -1}, {"ButtonFrq60", "WinKickButton", -1, -1},
        {"KnobGain", "AnimKnob", 0, -1},          {"EditGain", "edit", 0, -1},
        {"Button4", "WinRadioButton", 2, 0},      {"Button8", "WinRadioButton", 2, 1},
        {"Button16", "WinRadioButton", 2, 2},     {"ButtonGlobalReset", "WinKickButton", -1, -1},
        {"AboutBox", "AboutBox", -1, -1},
    };
    // A -1 stands for no parameter or no group. The three radio buttons share parameter 2 and are
    // told apart by group index 0 to 2, matching the parameter's three whole settings.
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        const ControlDescription* c = controlNamed(e.name);
        // Ends the whole test at the first missing control, since the pointer is used right below;
        // the trace names the control concerned.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(strcasecmp(c->type, e.type), 0) << c->type;
        EXPECT_EQ(c->parameterIndex, e.parameter);
        EXPECT_EQ(c->groupIndex, e.groupIndex);
    }
    // The about box shows its image over the whole window and sits on top of everything.
    const ControlDescription* about = controlNamed("AboutBox");
    ASSERT_NE(about, nullptr);
    // Tags count controls from 0 in document order, so the highest tag means the last one
    // declared. A control added after the about box fails here.
    EXPECT_EQ(about->tag, static_cast<int32_t>(model().controls.size()) - 1);
    const PngSize aboutImage = imageSize(about->backgroundId);
    EXPECT_EQ(aboutImage.width, static_cast<uint32_t>(artwork::window.width));
    EXPECT_EQ(aboutImage.height, static_cast<uint32_t>(artwork::window.height));
}

TEST(ProductDescription, EveryControlIsKnownToTheFactoryWithATooltipInsideTheWindow)
{
    // The type names the description may use, compared without regard to case. A type missing from
    // this list fails even if its control is otherwise complete.
    static const char* const factoryTypes[] = {
        "dial",           "knob",    "knob_log", "WinButton", "WinKickButton",    "WinCheckBox",
        "WinRadioButton", "display", "edit",     "textEdit",  "HorizontalSlider", "HSlider",
        "VerticalSlider", "VSlider", "AboutBox", "MeterLED",  "AnimKnob",         "AnimKnob_Log"};
    ASSERT_FALSE(model().controls.empty());
    for (size_t i = 0; i < model().controls.size(); ++i)
    {
        const ControlDescription& c = model().controls[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tag, static_cast<int32_t>(i));
        EXPECT_TRUE(std::any_of(std::begin(factoryTypes), std::end(factoryTypes),
                                [&](const char* t) { return strcasecmp(t, c.type) == 0; }))
            << c.type;
        EXPECT_EQ(c.container, -1);
        EXPECT_EQ(c.hasToolTip, 1);
        const std::string toolTip = c.toolTip;
        EXPECT_EQ(toolTip.find('\\'), std::string::npos) << "an escape that is none: " << toolTip;
        // A text that fills its array up to the terminator cannot be told from one that was cut,
        // so it counts as cut. With an array of 256 bytes, 254 characters would pass and 255 would
        // fail.
        EXPECT_LT(toolTip.size(), sizeof c.toolTip - 1u) << "cut off at its capacity";
        EXPECT_GT(c.width, 0);
        EXPECT_GT(c.height, 0);
        EXPECT_GE(c.x, 0);
        EXPECT_GE(c.y, 0);
        // The far edge may touch the window's edge but not cross it, so a control as large as the
        // window, such as the about box, is still allowed.
        EXPECT_LE(c.x + c.width, artwork::window.width);
        EXPECT_LE(c.y + c.height, artwork::window.height);
    }
}

TEST(ProductDescription, ImagesAreDeclaredCommittedAndSizedForTheirControls)
{
    // Order matters as well as content: imageSize() turns a number into a file name by its
    // distance from 1001, so a new or moved image needs the same change in imageFiles.
    EXPECT_EQ(model().resourceNumbers, (std::vector<int32_t>{1001, 1002, 1003, 1004}));
    EXPECT_EQ(model().backgroundId, 1001);
    const PngSize background = imageSize(model().backgroundId);
    EXPECT_EQ(background.width, static_cast<uint32_t>(artwork::window.width));
    EXPECT_EQ(background.height, static_cast<uint32_t>(artwork::window.height));

    for (const ControlDescription& c : model().controls)
    {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t>& declared = model().resourceNumbers;
        for (int32_t id : {c.backgroundId, c.handleId})
        {
            // Controls without a background or handle picture carry -1, which is accepted; any
            // other number must be among the declared ones.
            const bool absentOrDeclared =
                id == -1 || std::find(declared.begin(), declared.end(), id) != declared.end();
            EXPECT_TRUE(absentOrDeclared) << "image " << id << " is not declared";
        }
        // A film strip holds whole pictures of the control's size, one per knob position.
        if (strcasecmp(c.type, "AnimKnob") == 0 || strcasecmp(c.type, "AnimKnob_Log") == 0)
        {
            // The pictures are stacked vertically, so the strip is as wide as the control and
            // knobFrames times as high: a control 60 high with 10 frames would need 600 rows. A
            // remainder would shift the later pictures.
            const PngSize strip = imageSize(c.backgroundId);
            EXPECT_EQ(strip.width, static_cast<uint32_t>(c.width));
            EXPECT_EQ(strip.height, static_cast<uint32_t>(c.height * artwork::knobFrames));
        }
    }
}

TEST(ProductDescription, ControlsSitWhereTheArtworkDrawsThem)
{
    // Pairs each control with the box the artwork tools draw it in, so moving either one alone
    // fails here.
    const struct
    {
        const char* name;
        artwork::Box box;
    } expected[] = {
        {"KnobFrequency", artwork::frequencyKnob},  {"KnobGain", artwork::gainKnob},
        {"EditFrequency", artwork::frequencyEdit},  {"EditGain", artwork::gainEdit},
        {"ButtonFrq50", artwork::preset50Button},   {"ButtonFrq60", artwork::preset60Button},
        {"Button4", artwork::harmonicsButtons[0]},  {"Button8", artwork::harmonicsButtons[1]},
        {"Button16", artwork::harmonicsButtons[2]}, {"ButtonGlobalReset", artwork::resetButton},
        {"AboutBox", artwork::aboutArea},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        const ControlDescription* c = controlNamed(e.name);
        ASSERT_NE(c, nullptr);
        // Comparing position and size as one array shows all four numbers in a single failure
        // message.
        EXPECT_EQ((std::array<int32_t, 4>{c->x, c->y, c->width, c->height}),
                  (std::array<int32_t, 4>{e.box.x, e.box.y, e.box.width, e.box.height}));
    }
    // The loop finds every expected control, and the equal count then rules out extra ones, so
    // both sets match. A new control needs a row above and a box in the artwork.
    EXPECT_EQ(model().controls.size(), std::size(expected)) << "a control the artwork lacks";

    // The scales printed around the knobs follow the knobs' laws over the parameters' ranges.
    const ControlDescription* frequencyKnob = controlNamed("KnobFrequency");
    ASSERT_NE(frequencyKnob, nullptr);
    // The artwork's base is narrowed to float first, because the description holds a float and a
    // wider value might differ in its last digits.
    EXPECT_EQ(frequencyKnob->base, static_cast<float>(artwork::frequencyScale.base));
    const ParameterDescriptor& frequency = model().parameters.at(1);
    // The printed scale is drawn from the artwork's own limits, so a range changed only in the
    // description would leave the figures around the knob pointing at wrong values.
    EXPECT_EQ(frequency.min, artwork::frequencyScale.min);
    EXPECT_EQ(frequency.max, artwork::frequencyScale.max);
    const ParameterDescriptor& gain = model().parameters.at(0);
    EXPECT_EQ(gain.min, artwork::gainScale.min);
    EXPECT_EQ(gain.max, artwork::gainScale.max);
}
