// Every family of the seam (XEBSeam.h), for code that fakes several.
#pragma once

#include "platform/XEBBusSeam.h"
#include "platform/XEBCatalogSeam.h"
#include "platform/XEBClockSeam.h"
#include "platform/XEBComponentsSeam.h"
#include "platform/XEBDLNameSeam.h"
#include "platform/XEBEnvironmentSeam.h"
#include "platform/XEBFileEditSeam.h"
#include "platform/XEBFileSystemSeam.h"
#include "platform/XEBIdentifiersSeam.h"
#include "platform/XEBMemorySeam.h"
#include "platform/XEBPreferenceSeam.h"
#include "platform/XEBSeam.h"
