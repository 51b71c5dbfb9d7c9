// What the module tells a host about Corvale at registration.
#pragma once

#include "platform/IPlugAAXDescribe.h"

namespace corvale {

const iplug::AAXEffectDescription& AAXDescription();

} // namespace corvale
