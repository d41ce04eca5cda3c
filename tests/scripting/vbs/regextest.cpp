// The regular-expression engine's step budget, as the RegExp object and the fuzzer use it.
#include "scripting/vbs/builtins/regex.h"
#include "scripting/vbs/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(Regex, AStepBudgetEndsARunawaySearchWithOutOfStackSpace) {
    // Nested repeats with no way to match backtrack through every split of the a's.
    const std::u16string subject(16, u'a');
    std::vector<std::size_t> captures;

    vbs::Regex unbounded(u"(a+)+b", false, false);
    EXPECT_FALSE(unbounded.search(subject, 0, captures)); // within the default budget

    vbs::Regex bounded(u"(a+)+b", false, false);
    bounded.setMaxSteps(1000);
    try {
        bounded.search(subject, 0, captures);
        FAIL() << "the search ran past its budget";
    } catch (const vbs::ScriptError& e) {
        EXPECT_EQ(e.number, vbs::err::OutOfStack);
    }

    // A budget that suffices changes nothing.
    vbs::Regex plain(u"a+", false, false);
    plain.setMaxSteps(1000);
    ASSERT_TRUE(plain.search(u"xxaaay", 0, captures));
    EXPECT_EQ(captures[0], 2u);
    EXPECT_EQ(captures[1], 5u);
}

} // namespace
