// SPDX-License-Identifier: GPL-3.0-or-later
// The serial-port error box: the system's text for a failed call, without an owner window.
#pragma once

#include "SystemError.h"

// Shows the failure's system text in the ownerless box captioned "串口操作错误".
void ShowCommError(const SystemFailure& failure);
// That box, with this failure's text, is on screen now.
bool CommErrorShowing(const SystemFailure& failure);
