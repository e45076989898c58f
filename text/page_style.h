// The style every web page of the project shares (the reports, the data
// tool's review of a data update): a readable sans-serif page of headings,
// tables and boxed warnings in black on white, with the printer's margins.
// Each page adds the rules of its own content after it.
#pragma once

#include <string_view>

namespace misadose {

inline constexpr std::string_view kPageStyle = R"(
:root { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; line-height: 1.35; color: #000; background: #fff; }
body { max-width: 60rem; margin: 1.5rem auto; padding: 0 1rem; }
h1 { font-size: 1.7rem; margin: 0 0 .25rem; }
h2 { font-size: 1.35rem; margin: 1.6rem 0 .5rem; border-bottom: 1px solid #000; }
h3 { font-size: 1.15rem; margin: 1.2rem 0 .4rem; }
h4, h5 { font-size: 1rem; margin: 1rem 0 .3rem; }
.subtitle { margin: 0 0 1rem; }
.warning { border: 2px solid #000; padding: 0 1rem; margin: 1rem 0; }
.warning h2 { border: 0; margin-top: .6rem; }
table { border-collapse: collapse; margin: .5rem 0 1rem; }
th, td { text-align: left; vertical-align: top; padding: .2rem 1.2rem .2rem 0; border-bottom: 1px solid #888; }
@page { margin: 16mm 14mm; }
)";

}  // namespace misadose
