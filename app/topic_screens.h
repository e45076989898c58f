// How the main loop reaches the six topic screens. The program uses the real
// screens; the main loop's tests use doubles that count what is loaded.
#pragma once

#include <cstdint>

#include "console/ui.h"
#include "topics/buffers.h"

namespace misadose {

class TopicScreens {
 public:
  virtual ~TopicScreens() = default;
  virtual void Cases(std::uint16_t incident) = 0;
  virtual void Toxicities(std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount) = 0;
  virtual void Interventions(std::uint16_t incident, bool firstCall, Indications& indications, TherapyLines& lines,
                             std::uint16_t& indicationCount, TherapyRanges& ranges) = 0;
  virtual void Management(std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                          ManagementTexts& texts) = 0;
  virtual void References(ReferenceLines& lines, bool firstCall) = 0;
  virtual void NonEnglish(NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                          NonEnglishIntro& intro, bool firstCall) = 0;
};

// The program's own topic screens, drawing on one Ui.
class ProgramTopics final : public TopicScreens {
 public:
  explicit ProgramTopics(Ui& ui) : ui_(ui) {}
  void Cases(std::uint16_t incident) override;
  void Toxicities(std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount) override;
  void Interventions(std::uint16_t incident, bool firstCall, Indications& indications, TherapyLines& lines,
                     std::uint16_t& indicationCount, TherapyRanges& ranges) override;
  void Management(std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                  ManagementTexts& texts) override;
  void References(ReferenceLines& lines, bool firstCall) override;
  void NonEnglish(NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                  NonEnglishIntro& intro, bool firstCall) override;

 private:
  Ui& ui_;
};

}  // namespace misadose
