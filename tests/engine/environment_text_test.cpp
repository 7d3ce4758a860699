// %NAME% references expanded from the environment, as SendEnvironment types
// them.
#include "commands/environment_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

TEST(EnvironmentText, ExpandsKnownNamesAndKeepsTheRest) {
    testsupport::ScopedEnv word("VESK_WORD", "value");
    testsupport::ScopedEnv loop("VESK_LOOP", "%VESK_WORD%");
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"%VESK_WORD%", "value"},
        {"a %VESK_WORD% b %VESK_WORD%", "a value b value"},
        {"%VESK_WORD%%VESK_WORD%", "valuevalue"},
        {"%VESK_UNSET_NAME%", "%VESK_UNSET_NAME%"},
        {"%VESK_UNSET_NAME%VESK_WORD%",
         "%VESK_UNSET_NAMEvalue"},  // the closing sign opens the next one
        {"100%", "100%"},
        {"%%", "%%"},
        {"50% of %VESK_WORD", "50% of %VESK_WORD"},
        {"%VESK_LOOP%", "%VESK_WORD%"},  // values are not expanded again
        {"%vesk_word%", "%vesk_word%"},  // names are case-sensitive, as the environment is
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandEnvironmentReferences(c.text), c.expanded) << c.text;
}
