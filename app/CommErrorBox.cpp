// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a failed port call's system text in the ownerless box captioned "串口操作错误".
#include "CommErrorBox.h"

#include "ModalBoxes.h"

void ShowCommError(const SystemFailure& failure) {
    ModalBoxes::ShowOwnerless(QStringLiteral("串口操作错误"), FailureText(failure),
                              QMessageBox::Information);
}
