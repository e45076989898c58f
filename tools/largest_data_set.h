// The largest data set the format allows, for the tests and the bench:
// every field full, every list at its limit as far as the index files can
// reach. Each incident but the last takes as much as leaves room for the
// smallest blocks of those after it, and the last takes the most a block
// can hold, so each indexed file ends within one record of the largest size
// a data file can have. Every character is one that takes three bytes of
// UTF-8, so that its source is as large as a source of it can be.
#pragma once

#include <algorithm>
#include <string>

#include "tools/data_set.h"

namespace misadose::data {

inline DataSet LargestDataSet() {
  using namespace layout;
  const auto text = [](std::size_t width) { return std::string(width, '\xCD'); };  // ═
  constexpr std::uint32_t kLast = kIncidents;
  DataSet d;

  std::uint64_t tox = 0, therapyAt = 0, manageAt = 0;
  for (std::uint32_t k = 1; k <= kLast; ++k) {
    Incident& incident = d.incidents[k - 1];
    const std::uint64_t after = kLast - 1 - k;  // incidents between this one and the last

    CaseRecord& c = incident.cases;
    c.numberOfCases = text(cases::kNumberOfCases.width);
    for (auto& pair : c.pairs) pair = {text(cases::kPairWidth), text(cases::kPairWidth)};
    c.numberOfDeaths = text(cases::kNumberOfDeaths.width);
    c.comments.assign(cases::kCommentLines, text(cases::kCommentWidth));

    // Toxicities: as many as keep the last block within the index's reach.
    std::uint64_t entries = limits::kToxEntries;
    if (k < kLast) {
      const std::uint64_t room = limits::MaxOffset(tox::kIndex.offsetWidth) - tox - tox::kEntriesAt * (after + 1);
      entries = std::min<std::uint64_t>(entries, room / tox::kEntryLength);
    }
    incident.toxicities.assign(entries, {text(tox::kLineWidth), text(tox::kLineWidth), text(tox::kLineWidth)});
    tox += tox::kEntriesAt + tox::kEntryLength * entries;

    // Therapies, spread over as many indications as there may be.
    std::uint64_t therapies = limits::kTherapies;
    if (k < kLast) {
      const std::uint64_t room =
          limits::MaxOffset(therapy::kIndex.offsetWidth) - therapyAt - therapy::kRecordsAt * (after + 1);
      therapies = std::min<std::uint64_t>(therapies, room / therapy::kRecordLength);
    }
    const std::uint64_t indications = std::min<std::uint64_t>(limits::kIndications, therapies);
    for (std::uint64_t i = 0; i < indications; ++i) {
      Indication indication{text(therapy::kIndicationName.width), {}};
      const std::uint64_t share = therapies / indications + (i < therapies % indications ? 1 : 0);
      for (std::uint64_t t = 0; t < share; ++t) {
        indication.therapies.push_back({{text(therapy::kLineWidth), text(therapy::kLineWidth), text(therapy::kLineWidth)}});
      }
      incident.indications.push_back(std::move(indication));
    }
    therapyAt += therapy::kRecordsAt + therapy::kRecordLength * therapies;

    // Management: nine measures and their texts, or as much as fits.
    constexpr std::uint64_t kSmallest = manage::LinesAt(2) + manage::kLineStride * 2;  // one measure, no text
    std::uint64_t measures = limits::kMeasures;
    std::uint64_t lines = limits::kMeasures * limits::kSectionLines;
    if (k < kLast) {
      const std::uint64_t room = limits::MaxOffset(manage::kIndex.offsetWidth) - manageAt - kSmallest * after;
      while (measures > 1 && manage::LinesAt(static_cast<std::uint32_t>(measures + 1)) +
                                     manage::kLineStride * 2 * measures >
                                 room) {
        --measures;
      }
      const std::uint64_t fixed = manage::LinesAt(static_cast<std::uint32_t>(measures + 1)) + manage::kLineStride * 2 * measures;
      lines = std::min<std::uint64_t>(measures * limits::kSectionLines,
                                      room >= fixed ? (room - fixed) / manage::kLineStride : 0);
    }
    for (std::uint64_t m = 0; m < measures; ++m) {
      const std::uint64_t share = std::min<std::uint64_t>(limits::kSectionLines, lines);
      lines -= share;
      incident.measures.push_back({text(manage::kLineWidth), text(manage::kLineWidth),
                                   std::vector<std::string>(share, text(manage::kLineWidth))});
    }
    std::uint64_t manageLines = 0;
    for (const Measure& m : incident.measures) manageLines += 2 + m.text.size();
    manageAt += manage::LinesAt(static_cast<std::uint32_t>(incident.measures.size() + 1)) +
                manage::kLineStride * manageLines;
  }

  d.references.assign(limits::kReferenceLines, text(sortref::kLineWidth));
  NonEnglishReference reference;
  reference.citation.fill(text(nonrefs::kLineWidth));
  reference.abstract.assign(limits::kAbstractLines, text(nonrefs::kLineWidth));
  d.nonEnglish.assign(limits::kNonEnglishReferences, reference);
  return d;
}

}  // namespace misadose::data
