// Damaged copies of a data set for the soak: files cut short, bytes
// flipped, counts and offsets overwritten with garbage, whole files replaced
// by noise or missing. Every change is chosen by the random numbers, so a
// seed gives the same damage again, and each is described in one line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "soak/random.h"

namespace misadose::soak {

// The bytes of the data files by name; a missing file is not in the map.
using FileSet = std::map<std::string, std::string, std::less<>>;

// Applies one to four changes to `files`, and with loseAFile removes one
// file besides; returns their descriptions.
std::vector<std::string> Damage(FileSet& files, Random& rng, bool loseAFile = false);

}  // namespace misadose::soak
