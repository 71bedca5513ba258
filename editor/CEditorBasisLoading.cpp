// Loading of CEditorBasis: the UI description resources deciphered and parsed, and what they
// declare handed out (images, control descriptions, parameter descriptors).

#include "editor/CEditorBasis.h"

#include "params/COpcodesBasis.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "uidesc/DescriptionCipher.h"
#include "uidesc/XmlParser.h"

#include <algorithm>
#include <sstream>

// Runs without a window, so the images loaded here serve only to give the editor rectangle its
// size; open loads them again.
int32_t CEditorBasis::loadDescriptions()
{
    if (!hasDescriptionResources)
    {
        descriptionResources.firstNumber = -1;
        descriptionResources.mainNumber = -1;
        descriptionResources.lastNumber = -1;
        return 0;
    }
    // Resources other than the main one get flags 0: they are parsed but hand out no images,
    // controls or parameters.
    inFirstLoadOrder(descriptionResources,
                     [this](int32_t number, bool delivers)
                     {
                         loadDescription(number, delivers ? kDeliverImages | kDeliverControls |
                                                                kDeliverParameters |
                                                                kDeliverDeclaredValues
                                                          : 0);
                     });
    setRectFromBackground();
    images.release();
    return 0;
}

// A missing resource raises an exception that passes through here; the callers have to catch it.
void CEditorBasis::loadDescription(int32_t resourceNumber, int32_t flags)
{
    std::istringstream input(descriptionResourceBytes(resourceNumber));
    std::stringstream output;
    decipher(input, output);
    applyDescription(output, flags);
}

void CEditorBasis::decipher(std::istream& input, std::ostream& output)
{
    decipherDescription(input, output, descriptionKey);
}

void CEditorBasis::applyDescription(std::istream& stream, int32_t flags)
{
    // Made at the first load and kept for later ones.
    if (!descriptionParser)
        descriptionParser = std::make_unique<XmlParser>();
    // On a parse failure the images, descriptions and parameters of the previous load stay in
    // place, as does an open window.
    if (!parseDescription(*descriptionParser, stream))
        return;
    backgroundImageId = descriptionParser->backgroundResourceId();

    if ((flags & kDeliverImages) != 0)
    {
        std::vector<int32_t> numbers(descriptionParser->countResources());
        descriptionParser->resourceIds(numbers.data(), static_cast<int32_t>(numbers.size()));
        images.load(numbers.data(), static_cast<int32_t>(numbers.size()), backgroundImageId,
                    imagesUseAlpha);
        setRectFromBackground();
    }
    if ((flags & kDeliverControls) != 0)
    {
        // A temporary copy; adoptDescriptions copies it again into the editor's own vector.
        std::vector<ControlDescription> copies(descriptionParser->countControls());
        descriptionParser->copyControls(copies.data(), static_cast<int32_t>(copies.size()));
        adoptDescriptions(copies.data(), static_cast<int32_t>(copies.size()));
    }
    // Only the first load asks for parameters. Opening a window leaves this flag out, so the
    // current parameter values are not replaced by the declared ones.
    if ((flags & kDeliverParameters) != 0 && parameterStore != nullptr)
        deliverParameters(*descriptionParser, *parameterStore,
                          (flags & kDeliverDeclaredValues) != 0);
    // With a window open, its controls must be rebuilt from what was just loaded. During open this
    // is skipped, because frame is still null and open builds the controls itself.
    if (frame != nullptr)
    {
        // Matters when no controls were delivered; otherwise adoptDescriptions has already
        // returned them and emptied the slots.
        returnHiddenControls(); // they go with the others
        frame->removeAll();
        buildControls();
        frame->invalid();
    }
}

// Without a background image the rectangle keeps its former size. An image of 600 by 300 gives
// right 600 and bottom 300.
void CEditorBasis::setRectFromBackground()
{
    const VSTGUI::CBitmap* background = images.get(backgroundImageId);
    if (background == nullptr)
        return;
    rect.top = 0;
    rect.left = 0;
    rect.right = static_cast<int16_t>(background->getWidth());
    rect.bottom = static_cast<int16_t>(background->getHeight());
}

void CEditorBasis::adoptDescriptions(const ControlDescription* newDescriptions, int32_t count)
{
    // A hidden control is in no view tree; once its slot is gone nothing would release it.
    returnHiddenControls();
    // A negative count is treated as an empty description.
    count = std::max(count, 0);
    descriptions.assign(newDescriptions, newDescriptions + count);
    // Must stay as long as descriptions, since the loops over descriptionCount index both.
    controls.assign(count, nullptr);
    descriptionCount = count;
    controlCount = 0;
    for (ControlDescription& d : descriptions)
    {
        // Start values that hold until createControl sets the flags for the type it makes: the
        // control works in normalised values and is not polled.
        d.normalised = 1;
        d.followsParameter = 0;
    }
}
