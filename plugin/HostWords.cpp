/*
 * Builds the words a host shows for one parameter's values. The table's display texts take
 * priority, and the switch words with a capital initial are used only when a row has no display
 * texts.
 */
#include "HostWords.h"

#include "Parameters.h"

#include <cctype>

namespace corvale {

HostWords HostWordsFor(int paramIndex)
{
  HostWords result;
  if (paramIndex < 0 || paramIndex >= kNumParams)
    return result;
  const ParamRow& row = kParams[paramIndex];
  for (const ParamDisplayText& text : row.displayTexts)
    result.words.push_back({text.value, text.text});
  if (!result.words.empty())
    return result;
  for (const double value : {0.0, 1.0})
    if (const char* word = SwitchWord(row, value))
    {
      std::string text = word;
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      result.words.push_back({value, text});
    }
  // This is true only when switch words were used. Oversampling has display texts, so it gets
  // "Oversampling Off" and "Oversampling On" and this flag stays false.
  result.forSwitch = !result.words.empty();
  return result;
}

} // namespace corvale
