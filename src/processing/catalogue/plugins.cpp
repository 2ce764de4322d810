#include "processing/catalogue/plugins.h"

#include "core/engine_state.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

void PhotoshopPluginScan(int32_t) { Engine().processing.plugins.found.clear(); }

const char* PhotoshopPluginNextName() {
  PluginList& list = Engine().processing.plugins;
  if (list.found.empty()) {
    list.nameText.clear();
  } else {
    const PluginRecord& r = list.found.back();
    list.nameText = r.second + " :: " + r.third + " :: " + r.first;
    list.found.pop_back();
  }
  return list.nameText.c_str();
}

// Without a host the plug-in cannot run: that is the failure of its call, so
// nothing is written and the source stays in R, G, B, A order.
void AdobePlugins(const FilterCall&) { Refresh(); }

}  // namespace crv::processing::catalogue
