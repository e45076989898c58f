// Everything between start-up and shutdown: the main menu, the topic menu
// and the six topic screens, until ESC in the main menu. The loop decides,
// with one first-visit flag per topic, whether a topic reads its files
// again or shows what it kept: topics 2, 3 and 4 read once per choice from
// the main menu, topics 5 and 6 once per run, topic 1 on every visit.
#pragma once

#include "app/topic_screens.h"
#include "console/ui.h"
#include "topics/buffers.h"

namespace misadose {

// The buffers are the program shell's, lent to the topics. At the end the
// abstract blocks the non-English topic allocated are freed.
void MainLoop(Ui& ui, TopicScreens& topics, TherapyLines& therapyLines, ToxLines& toxLines,
              ManagementTexts& managementTexts, ReferenceLines& referenceLines,
              NonEnglishCitations& nonEnglishCitations, AbstractLines& abstractLines, NonEnglishIntro& nonEnglishIntro);

}  // namespace misadose
