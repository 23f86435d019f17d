// Names the rows of a parameterised test after their `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    return info.param.name;
}
