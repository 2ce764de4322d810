// "Lua Filter": a filter script over the refreshed source; the script host
// writes its own result.
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"
#include "scripting/lua_filter.h"

namespace crv::processing::catalogue {

void LuaFilter(const FilterCall& call) {
  Refresh();
  scripting::FilterArgs args;
  args.variant = call.seed;
  for (int i = 0; i < 6; ++i) {
    args.sliders[i] = call.s[i];
    args.flags[i] = call.f[i];
  }
  args.styles[0] = call.option;
  args.styles[1] = call.variant;
  scripting::LuaFilterRun(call.path, args);
}

}  // namespace crv::processing::catalogue
