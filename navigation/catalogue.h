// The 19 incidents the program knows: a drug or drug class with a route or
// kind of mishap. The incident number is the record key of the
// incident-specific data files, so the numbering is fixed by those files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace misadose {

inline constexpr std::uint16_t kIncidentCount = 19;
// The longest title (incident 8); the topic menu sizes its title box by it.
inline constexpr std::size_t kLongestIncidentTitle = 38;

// Turns the main menu's class row and kind row into the incident number
// and its title. The title array is cleared first and receives as much of
// the title as it holds. A pair the main menu never produces leaves the
// title empty and the incident unchanged.
void IncidentTitle(std::uint16_t classRow, std::uint16_t kindRow, std::span<char> title, std::uint16_t& incident);

// The title of incident 1 to kIncidentCount, by number; empty for any other
// number.
std::string_view TitleOfIncident(std::uint16_t incident);

}  // namespace misadose
