/*
 * Checks Format's composite items of index, width and specifier, and that a pattern it can't apply
 * comes back unchanged.
 */
#include "foundation/Format.h"

#include <gtest/gtest.h>

TEST(Format, ItemsSpecifiersAndAlignment) {
    struct Row {
        std::string got, want;
    };
    // 2.25 is an exact tie in binary and goes to the even digit, 2.2. A positive width pads on the
    // left, a negative one on the right.
    const Row rows[] = {
        {Format("No {0} Manager Found", "GamePlayBalance"), "No GamePlayBalance Manager Found"},
        {Format("{1} / {0}", 3, 7), "7 / 3"},
        {Format("{0:D2}:{1:D2}", 1, 30), "01:30"},
        {Format("{0:D2}", -5), "-05"},
        {Format("{0:F1}", 2.25), "2.2"},
        {Format("{0:N0}", 1234567), "1,234,567"},
        {Format("[{0,4}][{1,-3}]", 7, "a"), "[   7][a  ]"},
        {Format("{{{0}}}", true), "{True}"},
        {Format("{0}%", 12.5f), "12.5%"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.got, r.want);
}

TEST(Format, AMismatchIsShownUnformatted) {
    for (const char* bad : {"{1}", "{0", "x}", "{a}", "{0:Q}", "{0:D2}", "{-1}", "{0,999999}"})
        EXPECT_EQ(Format(bad, "text"), bad) << bad;
}
