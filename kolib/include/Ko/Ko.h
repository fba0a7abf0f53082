// The public header of KoLib: export declarations, interfaces and the client
// holders that the library and its callers compile in.
#pragma once

#include "Ko/Export.h"
#include "Ko/Unknown.h"
#include "Ko/Object.h"
#include "Ko/Handle.h"
#include "Ko/String.h"
#include "Ko/Error.h"
#include "Ko/Buffer.h"
#include "Ko/Stream.h"
#include "Ko/ThreadContext.h"
#include "Ko/File.h"
#include "Ko/DateTime.h"
#include "Ko/Identifiers.h"
#include "Ko/RuntimeUtils.h"
#include "Ko/Path.h"
#include "Ko/Variant.h"
#include "Ko/Property.h"
#include "Ko/PropertySet.h"
#include "Ko/RegistryKey.h"
#include "Ko/Module.h"
#include "Ko/Factory.h"
