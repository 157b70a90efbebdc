/*
 * Pins down what the argument parsers accept: a whole number within given bounds, and a size
 * written as width, a lowercase x and height. Input with anything before or after the expected
 * text is refused outright, not read as far as it makes sense.
 */
#include "platform/arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
  const char* text;
  std::optional<int> expected;
};

TEST(Arguments, AWholeNumberIsReadWholeOrRefused) {
  const NumberCase cases[] = {{"120", 120},
                              {"1", 1},
                              {"1000", 1000},
                              {"0", std::nullopt},
                              {"1001", std::nullopt},
                              {"", std::nullopt},
                              {"abc", std::nullopt},
                              {"12abc", std::nullopt},
                              {"-3", std::nullopt},
                              {"+3", std::nullopt},
                              {" 3", std::nullopt},
                              {"3 ", std::nullopt},
                              {"99999999999999999999", std::nullopt}};
  // Both bounds are inclusive: 1 and 1000 are read, 0 and 1001 are not.
  for (const NumberCase& c : cases)
    EXPECT_EQ(engine::ParseWholeNumber(c.text, 1, 1000), c.expected) << "'" << c.text << "'";
}

TEST(Arguments, ASizeIsWidthByHeight) {
  const std::optional<engine::Size> size = engine::ParseSize("1280x720");
  // Stops the test here on an empty result, since the next lines dereference it.
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1280);
  EXPECT_EQ(size->height, 720);
  for (const char* bad : {"1280", "1280x", "x720", "0x720", "1280x0", "1280x720x3", "1280X720",
                          "1280x720px", "-1280x720", "99999x720"})
    EXPECT_FALSE(engine::ParseSize(bad)) << "'" << bad << "'";
}

}  // namespace
