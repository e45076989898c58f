/*
 * Holds two fixed pages of text and hands out references to them. Each line goes through a
 * compile-time function that fills it with blanks to the full width, so the pages are finished
 * before the program starts, and a line that is too long stops the build instead of being cut.
 * Both pages keep the same shape, which kIntroTextLines relies on: eighteen lines of text, a blank
 * one and the shared prompt.
 */
#include "records/front_pages.h"

#include <string_view>

namespace misadose {

namespace {

consteval IntroLine Padded(std::string_view text) {
  // The throw never runs: in a consteval function, reaching it leaves no constant expression, so a
  // text of 67 characters is a compile error.
  if (text.size() > kIntroLineWidth) throw "an intro line is longer than 66 characters";
  IntroLine line{};
  // Past the end of the text comes a blank, not the NUL that line{} left there, so Padded("")
  // gives 66 blanks.
  for (std::size_t i = 0; i < kIntroLineWidth; ++i) line[i] = i < text.size() ? text[i] : ' ';
  return line;
}

// 19 blanks and the 25 characters of the prompt; Padded adds 22 more to reach 66.
constexpr std::string_view kPrompt = "                   Press any key to continue";

// A page needs all twenty entries: with one too few it would still compile, but its last line
// would lack the blanks.
constexpr IntroPage kDisclaimer = {
    Padded("The information in this program is based on the published case"),
    Padded("literature.  This literature is too sparse to provide a basis for"),
    Padded("recommending definitive interventions in the event of some mishap"),
    Padded("involving anticancer chemotherapy.  Suggestions for management"),
    Padded("have been made on the basis of apparent best-outcome case experi-"),
    Padded("ences, the pharmacology and pharmacokinetics of a particular drug,"),
    Padded("and current clinical practice in dealing with expected toxicities."),
    Padded(""),
    Padded("The user is advised to consider the actual clinical presentation,"),
    Padded("and medical history, of the patient if this program is being con-"),
    Padded("sulted.  The author makes no claims for the effectiveness, or"),
    Padded("safety, of any intervention reported in the literature, or sug-"),
    Padded("gested in this program."),
    Padded(""),
    Padded("Any incident involving an antineoplastic agent should be consid-"),
    Padded("ered a medical emergency, and appropriate interventions under-"),
    Padded("taken, based on the patient's clinical condition and previous"),
    Padded("experiences with similar incidents."),
    Padded(""),
    Padded(kPrompt),
};

constexpr IntroPage kGuide = {
    Padded("The information in this program is organized by drug class.  For"),
    Padded("example, incidents involving chlorambucil may be found by select-"),
    Padded("ing \"nitrogen mustards\" from the main menu.  Exceptions are metho-"),
    Padded("trexate and dactinomycin, which appear in the main menu under"),
    Padded("their own names, and drugs used as adjuncts, which also appear"),
    Padded("under their own names.  Finally, experiences involving podopyllin"),
    Padded("resin have been included as prototypes for those involving the"),
    Padded("antineoplastic agents etoposide and teniposide."),
    Padded(""),
    Padded("If an incident involves a drug, or a type of misadministration,"),
    Padded("for which there have been no published cases, experiences involv-"),
    Padded("ing another drug in the same class may be helpful.  In addition,"),
    Padded("if the only available information is about an oral overdose or"),
    Padded("poisoning, this may be useful for an overdose or poisoning by"),
    Padded("another route, since systemic effects are likely to be similar no"),
    Padded("matter how a drug has entered the body.  Finally, it may be useful"),
    Padded("to consider reported drugs with mechanisms, or pharmacokinetics,"),
    Padded("similar to the drug of interest."),
    Padded(""),
    Padded(kPrompt),
};

}  // namespace

// Both pages have static storage, so a caller may keep the reference or its address.
const IntroPage& DisclaimerPage() { return kDisclaimer; }
const IntroPage& GuidePage() { return kGuide; }

}  // namespace misadose
