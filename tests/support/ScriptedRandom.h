#pragma once

#include "particles/RandomSource.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

// A random source that plays back a script of draws. Each entry names the bound the code must
// ask for and the value to answer; a draw with another bound, an extra draw, or a draw left
// unmade fails the test, so the order and number of draws are checked as strictly as results.
class ScriptedRandom final : public particles::RandomSource {
public:
  struct Draw {
    int bound;
    int value;
  };

  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<Draw> draws) : script_(draws) {}

  ScriptedRandom& Then(int bound, int value) {
    script_.push_back({bound, value});
    return *this;
  }

  int Random(int range) override {
    ++made_;
    if (script_.empty()) {
      ADD_FAILURE() << "unscripted draw #" << made_ << ": Random(" << range << ")";
      return 0;
    }
    const Draw draw = script_.front();
    script_.pop_front();
    EXPECT_EQ(range, draw.bound) << "draw #" << made_ << " asked for the wrong bound";
    EXPECT_GE(draw.value, 0) << "script error at draw #" << made_;
    EXPECT_LT(draw.value, draw.bound) << "script error at draw #" << made_;
    return draw.value;
  }

  ~ScriptedRandom() override {
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted draw(s) never made, next Random("
                                 << (script_.empty() ? 0 : script_.front().bound) << ")";
  }

private:
  std::deque<Draw> script_;
  int made_ = 0;
};
