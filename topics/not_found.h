// The timed notice for a data file that cannot be opened: "File not
// found:  " and the quoted name in a box on rows 10 to 12, for four seconds
// with the clock running. A topic shows one for each file its reader could
// not open, before its windows open.
#pragma once

#include <string_view>

#include "console/ui.h"
#include "records/record_file.h"

namespace misadose {

void ShowFileNotFound(Ui& ui, std::string_view name);

// One notice after the other, in the order the files were tried.
void ShowMissingFiles(Ui& ui, const MissingFiles& missing);

}  // namespace misadose
