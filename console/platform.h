// The seam between the program and the machine it runs on: a Display
// (console/display.h: the cell mirror, the cursor and presenting it) and an
// InputSource (console/input_source.h: input, the clock, sleeping, the bell
// and the break). The terminal side (console/terminal_platform.h) and the
// headless side of the tests (console/headless_platform.h) are each both;
// the data files are apart (records/data_files.h).
#pragma once

#include "console/display.h"
#include "console/input_source.h"
