// Shared helpers of the UI layer's tests.
#pragma once

#include <QCoreApplication>

#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

using qm::test::RunUntil;
