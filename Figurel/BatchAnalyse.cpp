/*
 * Registers the class with the operations that BatchRun binds for it.
 */
#include "Figurel/BatchAnalyse.h"

NS_REGISTER_CLASS_WITH(BatchAnalyse, ns::Object, 0, &figurel::BatchRun::bindOperations)
