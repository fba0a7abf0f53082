/*
 * Defines OSPLocalBinding, a global object that lasts for the whole program run.
 */
#include "utility/local_binding.h"

COSPLocalBinding OSPLocalBinding;
