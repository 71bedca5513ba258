/*
 * Checks where a message box goes: to an installed sink with its text unchanged, or, with none, to
 * standard error as a single line.
 */
#include "platform/win/messageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, WritesOneLineToStandardErrorWithoutASink)
{
    win::MessageBoxSink previous = win::setMessageBoxSink({});
    testing::internal::CaptureStderr();
    // The newline becomes one space, which together with the space after it gives the two in the
    // expected line.
    win::messageBox("first line\n second line", "Warning!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Tarvello: Warning!: first line  second line\n");
    win::setMessageBoxSink(std::move(previous));
}

TEST(MessageBox, SinkReceivesTextAndCaptionUntilRemoved)
{
    std::string received;
    win::MessageBoxSink previous =
        win::setMessageBoxSink([&](const std::string& text, const std::string& caption)
                               { received += caption + "|" + text + ";"; });
    win::messageBox("Error 21", "APTarvello");
    win::messageBox("a\nb", "Stray");
    EXPECT_EQ(received, "APTarvello|Error 21;Stray|a\nb;");

    // The sink holds a reference to received, so it must be removed before that string goes away.
    win::setMessageBoxSink(std::move(previous));
    testing::internal::CaptureStderr();
    win::messageBox("after", "Assertion");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tarvello: Assertion: after\n");
    EXPECT_EQ(received, "APTarvello|Error 21;Stray|a\nb;");
}
