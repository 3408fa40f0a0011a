// The serial-port error box: the system's text for the last error, without an owner window.
#pragma once

void ShowCommError();
