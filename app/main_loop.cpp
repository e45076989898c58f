#include "app/main_loop.h"

#include <algorithm>

#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"

namespace misadose {

void MainLoop(Ui& ui, TopicScreens& topics, TherapyLines& therapyLines, ToxLines& toxLines,
              ManagementTexts& managementTexts, ReferenceLines& referenceLines,
              NonEnglishCitations& nonEnglishCitations, AbstractLines& abstractLines,
              NonEnglishIntro& nonEnglishIntro) {
  std::uint8_t key = 0;
  u16 classRow = 0, kindRow = 0;
  u16 menuPos = 0, topicPos = 0;
  u16 incident = 0, topic = 0;
  Window titleWindow{};

  bool toxicitiesFirst = true, interventionsFirst = true, managementFirst = true;
  bool referencesFirst = true, nonEnglishFirst = true;

  // What the topics keep between visits.
  std::uint16_t toxLineCount = 0;
  Indications indications{};
  std::uint16_t indicationCount = 0;
  TherapyRanges indicationRanges{};
  ManagementCounts managementCounts{};
  ManagementMenu managementMenu{};
  AbstractCounts abstractCounts{};
  abstractCounts.fill(0);

  for (;;) {
    ui.status.ShowStatusLine();
    key = 0;
    topic = 0;
    classRow = 0;
    kindRow = 0;
    MainMenu(ui, key, classRow, kindRow, menuPos);

    // Every choice from the main menu, even the same incident again, is read
    // afresh by the per-incident topics.
    toxicitiesFirst = true;
    interventionsFirst = true;
    toxLineCount = 0;
    managementFirst = true;

    if (key == KeyEsc) break;
    if (key == KeyEnter) {
      for (;;) {
        TopicMenu(ui, classRow, kindRow, topicPos, topic, incident, titleWindow);
        if (topic == kTopicEsc) {
          ui.windows.RemoveWindow(titleWindow);
          break;
        }
        switch (topic) {
          case 1:
            topics.Cases(incident);
            break;
          case 2:
            topics.Toxicities(incident, toxicitiesFirst, toxLines, toxLineCount);
            toxicitiesFirst = false;
            break;
          case 3:
            topics.Interventions(incident, interventionsFirst, indications, therapyLines, indicationCount,
                                 indicationRanges);
            interventionsFirst = false;
            break;
          case 4:
            topics.Management(incident, managementFirst, managementCounts, managementMenu, managementTexts);
            managementFirst = false;
            break;
          case 5:
            topics.References(referenceLines, referencesFirst);
            referencesFirst = false;
            break;
          case 6:
            topics.NonEnglish(nonEnglishCitations, abstractLines, abstractCounts, nonEnglishIntro, nonEnglishFirst);
            nonEnglishFirst = false;
            break;
          default:
            break;
        }
        ui.windows.RemoveWindow(titleWindow);
        // The topic menu reopens on the topic just left.
        topicPos = static_cast<u16>(topic - 1);
      }
    }
    // The main menu reopens on the class or drug just used.
    menuPos = static_cast<u16>(classRow - kFirstClassRow);
    topicPos = 0;
  }

  if (!nonEnglishFirst) {
    for (std::size_t i = 1; i <= kNonEnglishReferences; ++i) {
      // A count is never taken beyond the table, whatever the topic left.
      const std::size_t count = std::min<std::size_t>(abstractCounts[i], kAbstractLinesMax);
      for (std::size_t j = 1; j <= count; ++j) ui.heap.Free(abstractLines[i][j]);
    }
  }
}

}  // namespace misadose
