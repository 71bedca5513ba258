// The numeric edit field in a real X server: the editing cycle through the kit's field (the
// focus, typed keys, the commit paths), and the text it draws afterwards.

#include "controls/CNumberEdit.h"
#include "platform/gui/CParamDisplay.h"
#include "tests/controls/ControlsFixture.h"

#include <cstdio>
#include <ostream>
#include <string>

using namespace VSTGUI;
using namespace controlstest;

namespace
{

void hertz(float value, char* text, void* /*data*/)
{
    std::snprintf(text, kDisplayTextSize, "%.2f Hz", static_cast<double>(value));
}

enum class Commit
{
    byReturn,
    byCommitText,
    byClickingElsewhere,
};

struct Typing
{
    const char* name;
    const char* typed;
    Commit commit;
    bool told; // the listener hears of the commit
    float normalised;
    const char* text;
    float drawn; // the value the field draws
};

void PrintTo(const Typing& typing, std::ostream* out)
{
    *out << typing.name;
}

const Typing typings[] = {
    {"CommaByReturn", "62,25", Commit::byReturn, true, 0.741667f, "62.25", 62.25f},
    {"AboveTheRangeByCommitText", "100", Commit::byCommitText, true, 1.0f, "100", 70.0f},
    {"UnitByClickingElsewhere", "55.5 Hz", Commit::byClickingElsewhere, true, 0.516667f, "55.5 Hz",
     55.5f},
    // An emptied field, or one without a number, keeps its value and its text.
    {"EmptyByReturn", "", Commit::byReturn, false, 0.5f, "55.00 Hz", 55.0f},
    {"EmptyByClickingElsewhere", "", Commit::byClickingElsewhere, false, 0.5f, "55.00 Hz", 55.0f},
    {"NoNumberByCommitText", "Hz", Commit::byCommitText, false, 0.5f, "55.00 Hz", 55.0f},
};

} // namespace

class NumberEditInput : public ControlsFixture, public ::testing::WithParamInterface<Typing>
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        edit = new CNumberEdit(CRect(10, 30, 110, 50), &log, 4, nullptr, nullptr, 0);
        edit->setMin(40.0f);
        edit->setMax(70.0f);
        edit->setFormatterWithData(hertz, edit);
        edit->setValue(0.5f);
        frame->addView(edit);
        idle(2);
    }

    CNumberEdit* edit = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Typings, NumberEditInput, ::testing::ValuesIn(typings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(NumberEditInput, TheTypedNumberIsTheValueTheListenerReads)
{
    const Typing& c = GetParam();
    // A kit display in the field's font and colours beside it shows what the field must draw.
    const CRect referenceArea(10, 60, 110, 80);
    auto* reference = new CParamDisplay(referenceArea);
    frame->addView(reference);

    // Typing replaces the whole text, which the opening click selects.
    host.click(frameWindow(), 60, 40);
    ASSERT_TRUE(waitFor([&] { return edit->isEditing(); })) << "the click opens the field";
    host.typeText(c.typed[0] != '\0' ? c.typed : "x");
    idle();
    if (c.typed[0] == '\0')
        host.typeKey(backSpaceKey);
    switch (c.commit)
    {
    case Commit::byReturn:
        host.typeKey(returnKey);
        break;
    case Commit::byCommitText:
        edit->commitText();
        break;
    case Commit::byClickingElsewhere:
        host.click(frameWindow(), 150, 90);
        break;
    }
    ASSERT_TRUE(waitFor([&] { return !edit->isEditing(); }));
    if (c.told)
    {
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].tag, 4);
        EXPECT_NEAR(log.entries[0].value, c.normalised, 1e-5f);
    }
    else
    {
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_STREQ(edit->getText(), c.text);

    reference->setStringConvert([](float, char* text, void* value)
                                { hertz(*static_cast<const float*>(value), text, nullptr); },
                                const_cast<float*>(&c.drawn));
    edit->setDirty();
    idle();
    const guitest::Image image = capture();
    EXPECT_EQ(image.pixelsIn(edit->getViewSize()), image.pixelsIn(referenceArea))
        << "the field draws " << c.drawn;
}
