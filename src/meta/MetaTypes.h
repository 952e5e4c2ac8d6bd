#pragma once

namespace tw {

void RegisterMetaTypes();

}  // namespace tw
