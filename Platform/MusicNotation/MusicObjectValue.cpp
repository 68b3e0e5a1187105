#include "Platform/MusicNotation/MusicObjectValue.h"

#include "Platform/Foundation/Class.h"

namespace ns {

NS_REGISTER_CLASS(MusicObjectValue, Object, 0)

}  // namespace ns
