// The UI description loader on any document: deciphered (from enciphered bytes as the library
// stores them, or from arbitrary cipher text), parsed and delivered with any delivery flags,
// once or twice, into a parameter store and the product's editor without a window. The
// loader either refuses the document with its message box or delivers records whose texts
// all end within their fields, and the editor's lookups stay within what it holds.

#include "editor/APTarvelloEditor.h"
#include "params/APTarvelloOpcodes.h"
#include "platform/win/messageBox.h"
#include "tests/fuzz/Promise.h"
#include "uidesc/DescriptionCipher.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <sstream>
#include <string>

using fuzzing::check;

namespace
{
template <size_t N> bool ends(const char (&field)[N])
{
    return strnlen(field, N) < N;
}

class WindowlessEditor : public APTarvelloEditor
{
public:
    explicit WindowlessEditor(COpcodesBasis* store) : APTarvelloEditor(nullptr, store, nullptr) {}

    void load(const std::string& storedBytes, int32_t flags)
    {
        std::istringstream stored(storedBytes);
        std::stringstream plainText;
        decipher(stored, plainText);
        applyDescription(plainText, flags);
    }
};

void checkDelivered(WindowlessEditor& editor, COpcodesBasis& store)
{
    for (int32_t i = 0; i < editor.getDescriptionCount(); ++i)
    {
        const ControlDescription& d = *editor.descriptionAt(i);
        check(ends(d.group) && ends(d.name) && ends(d.type) && ends(d.style) &&
                  ends(d.buttonText) && ends(d.toolTip) && ends(d.fgColor) && ends(d.bgColor),
              "every text of a control description ends within its field");
        const int32_t parameter = editor.parameterOfControl(i);
        check(parameter >= -1 && parameter < APTarvelloOpcodes::kParameterCount,
              "a control's host parameter is one of the three or none");
        const int32_t tag = editor.tagNamed(d.name);
        check(tag >= 0 && tag <= i, "a control is found by its name, the first of that name");
        char text[CEditorBasis::kTextCapacity];
        editor.formatValue(0.5f, text, i);
        check(strnlen(text, sizeof text) < sizeof text, "a value text ends within its buffer");
    }
    for (int32_t i = 0; i < store.parameterSlots(); ++i)
        if (const ParameterDescriptor* d = store.descriptorAt(i))
            check(ends(d->name) && ends(d->friendlyName) && ends(d->label) && ends(d->locale),
                  "every text of an installed parameter ends within its field");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The loader's refusals are expected here; they would only slow the run down.
    win::setMessageBoxSink([](const std::string&, const std::string&) {});
    return 0;
}

// Input: first flags, mode, second flags, then the document. Mode bit 0: the document is
// plain text, enciphered first as the build stores it; otherwise it is taken as cipher text.
// Mode bit 1: the editor loads it a second time with the second flags, as editor opens do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int32_t firstFlags = input.ConsumeIntegral<uint8_t>();
    const uint8_t mode = input.ConsumeIntegral<uint8_t>();
    const int32_t secondFlags = input.ConsumeIntegral<uint8_t>();
    const std::vector<uint8_t> document = input.ConsumeRemainingBytes<uint8_t>();

    std::string stored;
    if ((mode & 1) != 0)
    {
        const std::vector<uint8_t> cipherText = encipherDescription(document, descriptionKey);
        stored.assign(cipherText.begin(), cipherText.end());
    }
    else
        stored.assign(document.begin(), document.end());

    APTarvelloOpcodes store;
    WindowlessEditor editor(&store);
    editor.load(stored, firstFlags);
    checkDelivered(editor, store);
    if ((mode & 2) != 0)
    {
        editor.load(stored, secondFlags);
        checkDelivered(editor, store);
    }
    return 0;
}
