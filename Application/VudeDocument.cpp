#include "Application/VudeDocument.h"

NS_REGISTER_CLASS(VudeDocument, PrediBaseDocument, 0)
