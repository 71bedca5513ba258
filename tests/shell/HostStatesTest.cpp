// Real hosts send any opcode in any state: scanners query before open or resume and process
// a block before anything is set up, hosts idle or close an editor that is already closed,
// and some close the instance while its editor window is still open. Every opcode, with no
// buffer and with a zeroed one, in each state an instance goes through, with the product's
// own editor in a real X window; the instance must keep answering and processing.

#include "tests/platform/gui/XTestHost.h"
#include "tests/shell/LoadedPlugin.h"

#include <set>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
class HostStates : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok()) << "these tests need an X server: " << x.errorText();
        ASSERT_TRUE(host.load(kPluginPath, /*sendOpen=*/false)) << host.error();
        effect = host.effect();
    }

    // Every opcode up to 80 and the redraw-bytes one, except close and editor open (whose
    // pointer must be a window) and those in skipped, then a block without buffers and one
    // with them.
    void sweep(const char* state, const std::set<int32_t>& skipped = {})
    {
        SCOPED_TRACE(state);
        std::vector<int32_t> opcodes;
        for (int32_t opcode = 0; opcode <= 80; ++opcode)
            opcodes.push_back(opcode);
        opcodes.push_back(op::kitRedrawBytes);
        for (int32_t opcode : opcodes)
        {
            if (opcode == op::close || opcode == op::editOpen || skipped.count(opcode))
                continue;
            host.dispatch(opcode, 0, 0, nullptr, 0.0f);
            alignas(8) uint8_t zeroed[1024] = {};
            host.dispatch(opcode, 0, 0, zeroed, 0.0f);
        }
        effect->processReplacing(effect, nullptr, nullptr, 512);
        effect->processReplacing(effect, nullptr, nullptr, 4096);
        StereoBlock input = humSignal(512);
        StereoBlock output(512, 0.5f);
        effect->processReplacing(effect, input.pointers, output.pointers, 512);
        EXPECT_TRUE(allFinite(output));
    }

    // What a host relies on after the sweep: the same identity, parameters and chunk, and
    // audio that goes through the algorithm once resumed.
    void expectStillWorking()
    {
        char name[64] = {};
        EXPECT_EQ(host.dispatch(op::getEffectName, 0, 0, name), 1);
        EXPECT_STREQ(name, "Tarvello");
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 1.0f / 3.0f);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.0f);
        void* bank = nullptr;
        EXPECT_EQ(host.dispatch(op::getChunk, 0, 0, &bank), 760);
        EXPECT_NE(bank, nullptr);

        host.dispatch(op::mainsChanged, 0, 1);
        StereoBlock input = humSignal(512);
        StereoBlock output(512, 0.5f);
        effect->processReplacing(effect, input.pointers, output.pointers, 512);
        EXPECT_TRUE(allFinite(output));
        EXPECT_FALSE(output == StereoBlock(512, 0.5f)) << "the block was not processed";
    }

    void openEditor()
    {
        ASSERT_EQ(host.dispatch(op::editOpen, 0, 0, guitest::XTestHost::asParent(parent)), 1);
        x.pump([this] { host.dispatch(op::editIdle); });
        EXPECT_FALSE(x.children(parent).empty()) << "the editor window is inside the parent";
    }

    guitest::XTestHost x;
    uint32_t parent = x.ok() ? x.createWindow(0, 0, 600, 320) : 0;
    PluginHost host;
    vst2::EffectRecord* effect = nullptr;
};

TEST_F(HostStates, EveryOpcodeIsSafeInEveryState)
{
    sweep("right after the entry, before open");
    host.dispatch(op::open);
    sweep("open, never resumed");
    host.dispatch(op::setSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(op::setBlockSize, 0, 512);
    host.dispatch(op::mainsChanged, 0, 1);
    sweep("resumed");

    host.dispatch(op::mainsChanged, 0, 1);
    openEditor();
    sweep("editor open", {op::editClose});
    host.dispatch(op::editClose);
    sweep("editor closed");
    expectStillWorking();
}

TEST_F(HostStates, ClosingTheInstanceWithItsEditorOpen)
{
    host.dispatch(op::open);
    host.dispatch(op::mainsChanged, 0, 1);
    openEditor();
    expectStillWorking();
    host.unload(); // close, then the library goes, as when a host removes the plug-in
    // The editor's window went with the instance; the host's window stays usable.
    x.pump([] {});
    EXPECT_TRUE(x.children(parent).empty());
    EXPECT_TRUE(x.isViewable(parent));
}
} // namespace
