#pragma once
// Helpers shared by the coding tests: a uniform way to put a reader's outcome into a
// table row (the rule values come from the shared builders).

#include "model/RuleCoding.hpp"
#include "support/RuleBuilders.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <optional>
#include <string>
#include <string_view>

namespace tessivane::model::testing {

using namespace tessivane::testsupport;

// A reader as a plain function, so that table rows can name the type they read.
using ErrorOf = std::optional<DecodingError> (*)(std::string_view);

template <class T> std::optional<DecodingError> errorOf(std::string_view json) {
    auto r = readJson<T>(json);
    if (r) return std::nullopt;
    return r.error();
}

inline std::optional<DecodingError> pluginDataErrorOf(std::string_view json) {
    auto r = readPluginData(json);
    if (r) return std::nullopt;
    return r.error();
}

// A failure row: which reader, the text, and what the error must say.
struct FailureCase {
    const char* label;
    ErrorOf read;
    std::string json;
    DecodingErrorKind kind;
    std::string path;             // DecodingError::codingPathString()
    std::string typeName = {};    // checked when not empty
    std::string description = {}; // checked when not empty
};

inline void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

inline std::string labelOf(const FailureCase& c) {
    std::string s;
    for (char ch : std::string_view(c.label))
        s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return s;
}

inline void expectFailure(const FailureCase& c) {
    const auto error = c.read(c.json);
    ASSERT_TRUE(error.has_value()) << "read without error: " << c.json;
    EXPECT_EQ(error->kind, c.kind) << error->what();
    EXPECT_EQ(error->codingPathString(), c.path) << error->what();
    if (!c.typeName.empty()) {
        EXPECT_EQ(error->typeName, c.typeName) << error->what();
    }
    if (!c.description.empty()) {
        EXPECT_EQ(error->description, c.description) << error->what();
    }
}

// One parameterised test for every table of failures (its body is in RuleCodingTest.cpp):
//   INSTANTIATE_TEST_SUITE_P(Prefix, DecodingFailures, ::testing::ValuesIn(rows), failureName);
class DecodingFailures : public ::testing::TestWithParam<FailureCase> {};

inline std::string failureName(const ::testing::TestParamInfo<FailureCase>& info) {
    return labelOf(info.param);
}

} // namespace tessivane::model::testing
