#pragma once
// A text field for one number. Towards its listener it takes and gives normalised values
// 0..1 and converts them with its minimum and maximum; it keeps and shows the value in the
// parameter's own units, formatted by a callback (unit included). What the user types is read
// up to the first number, so a unit after it is ignored; a text without a number changes
// nothing. Thread: the user-interface thread.

#include "platform/gui/CTextEdit.h"

class CNumberEdit : public VSTGUI::CTextEdit
{
public:
    // Write the text of a value (own units) into text, which holds kDisplayTextSize bytes.
    using Formatter = StringConvert;
    using FormatterWithData = StringConvertWithData;

    CNumberEdit(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                const char* text, VSTGUI::CBitmap* background, int32_t style);
    CNumberEdit(const CNumberEdit& other) = default;
    ~CNumberEdit() override;

    VSTGUI::CView* newCopy() const override;
    bool isTypeOf(const char* type) const override;
    void draw(VSTGUI::CDrawContext* context) override;

    // normalised in 0..1; the field keeps minimum + normalised * range, clamped.
    void setValue(float normalised) override;
    // Parses the text (the number read becomes the value); its normalised value, 0 for an
    // empty range.
    float getValue() const override;

    void setStringConvert(StringConvert convert) override;
    void setStringConvert(StringConvertWithData convert, void* data) override;
    virtual void setFormatterWithData(FormatterWithData convert, void* data);

    // Reads the leading number of the text (commas become full stops), clamps it, stores it
    // as the value and returns it. A text without a number keeps the value and shows it again.
    virtual float parseText();
    // Sets the value in own units, clamped, and shows its formatted text.
    virtual void setOwnUnitValue(float ownUnitValue);
    // Step values of the parameter; the field keeps them for its owner but does not use them.
    virtual void setStep(float newStep) { step = newStep; }
    virtual void setLargeStep(float newStep) { largeStep = newStep; }
    // Closes an open edit field (which tells the listener of a changed text), then takes the
    // field's number as the value as parseText does.
    virtual void commitText();
    virtual float clamp(float ownUnitValue) const;

    Formatter formatter = nullptr;
    FormatterWithData formatterWithData = nullptr;
    void* formatterData = nullptr;

protected:
    // A commit of a text without a number keeps the field as it was.
    bool acceptsText(const char* typed) const override;

private:
    void showValue();
    // The formatter's text of the value; false without a formatter.
    bool format(float ownUnitValue, char (&text)[VSTGUI::kDisplayTextSize]) const;

    float step = 0.0f;
    float largeStep = 0.0f;
};
