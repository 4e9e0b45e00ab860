#pragma once

#include <gtest/gtest.h>

#include <string>

// Names a parameterised test's case by the case's own `name`, so CTest lists it under the same
// name in every build and `ctest -R` can ask for it; left to itself GoogleTest would print the
// case's raw bytes, padding and pointers included.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
