// The short way scene values are read (plain decimals, true and false) gives what yaml-cpp's own
// conversion gives, value for value, and leaves every other spelling to it: octal and hex
// integers, exponents, infinities, signs, spaces and overflow read as before or fail as before.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/scene_yaml.h"

namespace {

using engine::scene_yaml::ReadScalar;

template <class T>
std::optional<T> Read(const std::string& s, bool shortWay) {
  try {
    return shortWay ? ReadScalar<T>(s) : YAML::Node(s).as<T>();
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

// Bit for bit, so that -0 and 0, or two floats one step apart, differ.
template <class T>
void ExpectSameAsYaml(const std::string& s) {
  const std::optional<T> quick = Read<T>(s, true), yaml = Read<T>(s, false);
  ASSERT_EQ(quick.has_value(), yaml.has_value()) << "'" << s << "'";
  if (!yaml) return;
  EXPECT_EQ(std::memcmp(&*quick, &*yaml, sizeof(T)), 0) << "'" << s << "'";
}

const char* const kSpellings[] = {
    "0",
    "-0",
    "7",
    "-12",
    "960",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999",
    "010",
    "007",
    "0x1F",
    "+5",
    " 5",
    "5 ",
    "",
    "-",
    ".",
    "1.",
    ".5",
    "0.5",
    "-0.35",
    "0.1",
    "0.7",
    "1.05",
    "3.14159265358979",
    "16777217",
    "0.000000000000000001",
    "1e3",
    "1E-2",
    ".inf",
    "-.inf",
    ".nan",
    "1.2.3",
    "12abc",
    "0.5f",
    "1,5",
    "true",
    "false",
    "True",
    "yes",
    "off",
    "12345678901234567890123456789012345678901234567890.5",
};

TEST(SceneNumbers, ReadAsYamlReadsThem) {
  for (const char* s : kSpellings) {
    ExpectSameAsYaml<float>(s);
    ExpectSameAsYaml<int>(s);
    ExpectSameAsYaml<bool>(s);
  }
}

TEST(SceneNumbers, PlainDecimalsTakeTheShortWay) {
  float f = 0;
  int i = 0;
  EXPECT_TRUE(engine::scene_yaml::PlainDecimal("-0.35", &f));
  EXPECT_EQ(f, -0.35f);
  EXPECT_TRUE(engine::scene_yaml::PlainDecimal("960", &i));
  EXPECT_EQ(i, 960);
  EXPECT_FALSE(engine::scene_yaml::PlainDecimal("010", &i));  // yaml-cpp reads octal: 8
  EXPECT_FALSE(engine::scene_yaml::PlainDecimal("1.5", &i));
  EXPECT_FALSE(engine::scene_yaml::PlainDecimal("1e3", &f));
}

}  // namespace
