// The library entry, the effect record and the identification answers, through dlopen.

#include "tests/shell/LoadedPlugin.h"

#include <dlfcn.h>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
// Checks the built library from the outside, as a host meets it: the exported entry, the effect
// record it returns, the start state and the fixed answers of the dispatcher. The first tests work
// close to the library, through PluginHost or dlopen, because they look at moments before the open
// call; later ones use LoadedPlugin, which has sent open already. Buffers are filled with a marker
// beforehand wherever a test has to prove that nothing was written. The last test repeats the
// whole load and unload cycle.
TEST(PluginEntry, HostAnsweringVersionZeroGetsNoEffect)
{
    PluginHost host;
    // Has to be set before load(), because the entry asks for the host version while the library
    // is being loaded.
    host.setVersionAnswer(0);
    EXPECT_FALSE(host.load(kPluginPath));
    EXPECT_EQ(host.effect(), nullptr);
    EXPECT_EQ(host.hostOpcodesSeen(), std::vector<int32_t>{vst2::HostOpcode::version});
}

TEST(PluginEntry, AllThreeEntryNamesAreTheSameFunction)
{
    void* library = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void* entry = dlsym(library, "VSTPluginMain");
    // Without this check three missing symbols would all be null and would pass as equal.
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(dlsym(library, "MAIN"), entry);
    EXPECT_EQ(dlsym(library, "main"), entry);
    dlclose(library);
}

TEST(PluginEntry, RecordRightAfterTheEntry)
{
    PluginHost host;
    // Open is held back on purpose: a host may read the record as soon as the entry returns, so
    // every field has to be filled by then.
    ASSERT_TRUE(host.load(kPluginPath, /*sendOpen=*/false)) << host.error();
    const vst2::EffectRecord* e = host.effect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    // has-editor, can-replace and chunks.
    EXPECT_EQ(e->flags, 0x31);
    EXPECT_EQ(e->uniqueID, 0x4B565832);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->version, 1);
    EXPECT_NE(e->object, nullptr);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->processDoubleReplacing, nullptr);
    EXPECT_NE(e->process, nullptr);
}

// The instance loads its UI description from its own resources: the store holds the
// declared descriptors, and program 0 of the bank holds their defaults, normalised.
TEST(PluginEntry, StartsWithTheDeclaredParametersAndTenInitPrograms)
{
    LoadedPlugin p;
    p.load();
    const auto expected = testing_descriptors::productDescriptors();
    // The comparisons are exact, since both sides should hold the same declared numbers and no
    // arithmetic lies between them.
    for (int32_t i = 0; i < 3; ++i)
    {
        const ParameterDescriptor* d = p.store->descriptorAt(i);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(d->index, i);
        EXPECT_STREQ(d->name, expected[i].name);
        EXPECT_STREQ(d->friendlyName, expected[i].friendlyName);
        EXPECT_STREQ(d->label, expected[i].label);
        EXPECT_EQ(d->min, expected[i].min);
        EXPECT_EQ(d->max, expected[i].max);
        EXPECT_EQ(d->step, expected[i].step);
        EXPECT_EQ(d->defaultValue, expected[i].defaultValue);
        EXPECT_EQ(d->value, expected[i].defaultValue);
        EXPECT_EQ(d->style, 0);
        EXPECT_EQ(d->size, 4);
    }

    uint8_t* bank = nullptr;
    // Ten programs of 76 bytes with no header. The pointer returned belongs to the plug-in and is
    // only read here.
    ASSERT_EQ(p.dispatch(op::getChunk, 0, 0, &bank), 760);
    for (int32_t i = 0; i < 3; ++i)
    {
        const ParameterDescriptor& d = expected[i];
        // For the frequency this is (50 - 40) / (70 - 40), one third.
        const float normalised = (d.defaultValue - d.min) / (d.max - d.min);
        uint32_t bits = 0;
        std::memcpy(&bits, &normalised, 4);
        // The bytes are taken out by shifting, so the expected order does not depend on the byte
        // order of the machine.
        const uint8_t bigEndian[4] = {uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8),
                                      uint8_t(bits)};
        EXPECT_EQ(std::memcmp(bank + 4 * i, bigEndian, 4), 0) << "parameter " << i;
    }
    for (int32_t program = 0; program < 10; ++program)
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bank + program * 76 + 12)),
                  "Init " + std::to_string(program + 1));
}

TEST(PluginEntry, IdentificationAnswers)
{
    LoadedPlugin p;
    p.load();
    EXPECT_EQ(p.text(op::getEffectName), "Tarvello");
    EXPECT_EQ(p.text(op::getVendorString), "Norvane International");
    EXPECT_EQ(p.dispatch(op::getEffectName), 1) << "a null buffer is answered, not written";
    EXPECT_EQ(p.dispatch(op::getVendorString), 1);
    // The marker text shows that an answer of 0 leaves the caller's buffer as it was.
    char product[64] = "untouched";
    EXPECT_EQ(p.dispatch(op::getProductString, 0, 0, product), 0);
    EXPECT_STREQ(product, "untouched");

    struct Answer
    {
        int32_t opcode;
        intptr_t expected;
    };
    for (Answer a : {Answer{op::identify, 0x4E764566}, Answer{op::getVendorVersion, 0},
                     Answer{op::getVstVersion, 2400}, Answer{op::getPlugCategory, 1},
                     Answer{op::getTailSize, 0}, Answer{op::getCurrentMidiProgram, -1},
                     Answer{op::canBeAutomated, 1}, Answer{op::getParameterProperties, 0}})
        EXPECT_EQ(p.dispatch(a.opcode), a.expected) << "opcode " << a.opcode;
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(p.dispatch(op::canDo, 0, 0, canDo), 0);
    char indexed[64] = "untouched";
    // Index 1 is the second program. The check of the current program afterwards shows that the
    // query did not switch to it.
    EXPECT_EQ(p.dispatch(op::getProgramNameIndexed, 1, 0, indexed), 1);
    EXPECT_STREQ(indexed, "Init 2") << "program 1's name, without switching to it";
    EXPECT_EQ(p.dispatch(op::getProgram), 0);
}

TEST(PluginEntry, UnlistedOpcodesAnswerZeroInEveryState)
{
    LoadedPlugin p;
    p.load();
    uint8_t scratch[1024] = {};
    for (int32_t opcode : {9,  16, 17, 18, 20, 21, 25, 28, 30, 31, 32, 33, 34, 36, 37, 38, 39,
                           40, 41, 43, 44, 46, 53, 54, 55, 57, 62, 64, 70, 71, 72, 77, 78, 1000})
    {
        // The buffer is real memory and is zeroed for each opcode, so an opcode that did use its
        // pointer would not depend on what an earlier one left there.
        std::memset(scratch, 0, sizeof scratch);
        EXPECT_EQ(p.dispatch(opcode, 1, 1, scratch, 1.0f), 0) << "opcode " << opcode;
    }
    // Editor opcodes while the window is closed: the rectangle is the background's size
    // already, and an open without a parent window opens nothing.
    vst2::Rect* rect = nullptr;
    EXPECT_EQ(p.dispatch(op::editGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, 600);
    EXPECT_EQ(rect->bottom, 320);
    EXPECT_EQ(p.dispatch(op::editOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(p.dispatch(op::editIdle), 0);
    EXPECT_EQ(p.dispatch(op::editClose), 0);
    EXPECT_EQ(p.dispatch(op::editKeyDown, 'a', 0), 0);
    // The same wheel message is answered 1 by the recording editor in the routing tests; here the
    // window is closed, so it is not taken.
    EXPECT_EQ(p.dispatch(op::vendorSpecific, CPluginBasis::kWheelIndex, CPluginBasis::kWheelValue,
                         nullptr, 1.0f),
              0);
    // The speaker-arrangement query gives null arrangements.
    vst2::SpeakerArrangement* in = reinterpret_cast<vst2::SpeakerArrangement*>(scratch);
    // Both pointers start out non-null, so finding null afterwards proves that the query wrote
    // them. One is handed over through the value argument and the other through the pointer
    // argument.
    vst2::SpeakerArrangement* out = in;
    EXPECT_EQ(p.dispatch(op::getSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 0);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(out, nullptr);

    uint8_t redraw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(p.dispatch(op::kitRedrawBytes, 0, 0, redraw), 1);
    // Changes the caller's array after the call; the stored first byte has to stay 1.
    redraw[0] = 99;
    EXPECT_EQ(p.plugin->getKitRedrawBytes()[0], 1) << "the layer keeps its own copy";
    EXPECT_EQ(p.plugin->getKitRedrawBytes()[7], 8);
}

TEST(PluginEntry, DeprecatedAndDoubleProcessEntriesLeaveBuffersAlone)
{
    LoadedPlugin p;
    p.load();
    // Processing is switched on first, so an untouched output cannot be explained by a suspended
    // plug-in.
    p.resume();
    StereoBlock input = humSignal(256);
    // A fill of 0.5 reveals both an overwrite with silence and an addition to the buffer.
    StereoBlock output(256, 0.5f);
    p.effect->process(p.effect, input.pointers, output.pointers, 256);
    EXPECT_EQ(output, StereoBlock(256, 0.5f));
    std::vector<double> din(256, 0.25), dout(256, 0.5);
    // Both channels may share one vector, because any write through either pointer would change
    // it.
    double* dinPointers[2] = {din.data(), din.data()};
    double* doutPointers[2] = {dout.data(), dout.data()};
    p.effect->processDoubleReplacing(p.effect, dinPointers, doutPointers, 256);
    EXPECT_EQ(dout, std::vector<double>(256, 0.5));
}

// Scanners load, query and unload at once, again and again.
TEST(PluginEntry, LoadQueryUnloadLoop)
{
    for (int i = 0; i < 50; ++i)
    {
        PluginHost host;
        ASSERT_TRUE(host.load(kPluginPath)) << host.error();
        char name[64] = {};
        host.dispatch(op::getEffectName, 0, 0, name);
        ASSERT_STREQ(name, "Tarvello");
        // Every second pass also sets a sample rate and switches processing on, then unloads
        // without switching it off. The other passes unload straight after the query.
        if (i % 2)
        {
            host.dispatch(op::setSampleRate, 0, 0, nullptr, 48000.0f);
            host.dispatch(op::mainsChanged, 0, 1);
        }
        host.unload();
    }
}
} // namespace
