// The data set in memory lives with the records it is read from.
#pragma once

#include "records/data_set.h"
