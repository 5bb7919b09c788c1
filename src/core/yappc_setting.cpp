#include "core/yappc_setting.h"

#include "core/text.h"

namespace core {

bool YappcOn(const Settings& s) {
  return ToUpper(TrimRight(s[kYappcLine])) != kYappcOff;
}

}  // namespace core
