// Names the cases of a parameterized test after their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace pc98_test {

struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param_info) const {
        return param_info.param.name;
    }
};

}  // namespace pc98_test
