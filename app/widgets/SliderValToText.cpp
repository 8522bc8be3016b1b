/*
 * Formats the slider's float and puts it in the text element, with infinities and NaN spelled
 * separately.
 */
#include "app/widgets/SliderValToText.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/ui/Text.h"

namespace Larkspur::Utility {

void SliderValToText::UpdateTextOnValueChange(float val) { text->text = GeneralFormat(val); }

std::string SliderValToText::GeneralFormat(float val) {
    std::string s = fmt::format("{}", val);
    if (s == "inf") return "\u221E";
    if (s == "-inf") return "-\u221E";
    if (s == "nan" || s == "-nan") return "NaN";
    // Past the checks above, only an exponent can hold an e: 1e-05 becomes 1E-05.
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c == 'e' ? 'E' : c; });
    return s;
}

}  // namespace Larkspur::Utility
