#include "ParamsTable.h"

#include "ParamOptions.h"
#include "TextTable.h"

namespace cli {

void PrintParamsTable(std::ostream& out)
{
  std::vector<TableRow> rows = {{"OPTION", "PARAMETER", "RANGE", "DEFAULT", "ACCEPTS"}};
  for (const ParamOption& option : ParamOptions())
  {
    const iplug::IParam& param = ParamObject(option.index);
    const std::string label = param.GetLabel().empty() ? "" : " " + param.GetLabel();
    const std::string range = param.GetDisplay(param.GetMin(), false, false) + " .. " +
                              param.GetDisplay(param.GetMax(), false, false) + label;
    const std::string accepts = option.kind == ParamOption::kFlag
                                  ? "a flag, 1 when given, --no-" + std::string(option.name) +
                                      " gives 0; in automation " + AcceptedValues(option)
                                  : AcceptedValues(option);
    rows.push_back({"--" + std::string(option.name), param.GetName(), range,
                    DescribeValue(option, param.GetDefault()), accepts});
  }
  PrintTable(out, rows);
  out << "\nAn automation file line is BLOCK,NAME,VALUE with NAME the option without its dashes.\n";
}

} // namespace cli
