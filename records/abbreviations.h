// The abbreviations clinicians write on charts and prescriptions for the
// drugs and classes of the catalogue ("MTX", "6-MP", "ara-C"), each with
// the names of the catalogue it stands for, and the words of every drug
// name the program knows (the catalogue's classes and agents and these
// abbreviations), which a correction of a query never turns into one
// another.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/search.h"

namespace misadose {

// The table, in the order of the main menu's classes. An abbreviation of
// a drug the catalogue does not list by name, but whose class it lists,
// stands for the class ("5-FU": the pyrimidine analogs), and says so
// (`ClassOnly`); so does such a drug's name ("fluorouracil").
std::span<const search::Abbreviation> WardAbbreviations();

// The class of the catalogue an abbreviation stands for when its drug is
// not listed by name; empty when it is.
std::string_view ClassOnly(const search::Abbreviation& a);

// Every folded word of a drug name the program knows, sorted, each once:
// the words of the classes' names and of the agents, and each
// abbreviation's letters and digits ("6mp").
std::span<const std::string> DrugWords();

// Whether a folded word is one of DrugWords.
bool IsDrugWord(std::string_view folded);

}  // namespace misadose
