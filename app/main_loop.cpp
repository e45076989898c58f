#include "app/main_loop.h"

#include "navigation/main_menu.h"
#include "navigation/topic_menu.h"
#include "topics/topics.h"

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

  TopicMemory kept;  // what the topics keep between visits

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
    kept.toxLineCount = 0;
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
            topics.Toxicities(incident, toxicitiesFirst, toxLines, kept.toxLineCount);
            toxicitiesFirst = false;
            break;
          case 3:
            topics.Interventions(incident, interventionsFirst, kept.indications, therapyLines, kept.indicationCount,
                                 kept.indicationRanges);
            interventionsFirst = false;
            break;
          case 4:
            topics.Management(incident, managementFirst, kept.managementCounts, kept.managementMenu, managementTexts);
            managementFirst = false;
            break;
          case 5:
            topics.References(referenceLines, referencesFirst);
            referencesFirst = false;
            break;
          case 6:
            topics.NonEnglish(nonEnglishCitations, abstractLines, kept.abstractCounts, nonEnglishIntro,
                              nonEnglishFirst);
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

  if (!nonEnglishFirst) FreeAbstracts(ui.heap, abstractLines, kept.abstractCounts);
}

}  // namespace misadose
