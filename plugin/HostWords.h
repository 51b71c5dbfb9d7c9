// The words Linux hosts show for a stepped parameter's values: the editor's own texts where it
// has them (Gain's steps, the filters' frequencies, "Oversampling On"), otherwise, for a
// switch, the parameter table's word for each position with a capital initial ("In"/"Out",
// "On"/"Off"), as a host shows it beside other plug-ins' labels.
#pragma once

#include "platform/IPluginBase.h"

namespace corvale {

using HostWord = iplug::HostValueWord;
using HostWords = iplug::HostValueWords;

HostWords HostWordsFor(int paramIndex);

} // namespace corvale
