// Writing a data set as source text, in the format that ReadSource reads.
// The files built from the text are the files the data set came from, for
// files that the tool itself wrote.
#pragma once

#include <string>

#include "tools/data_set.h"

namespace misadose::data {

std::string WriteSource(const DataSet& dataSet);

}  // namespace misadose::data
