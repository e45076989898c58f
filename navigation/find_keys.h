// The keys that open Find from the menus that offer it.
#pragma once

#include "console/keys.h"

namespace misadose {

// '/' or F3.
constexpr bool AsksForFind(KeyStroke key) { return key.ch == '/' || IsFunctionKey(key, 3); }

}  // namespace misadose
