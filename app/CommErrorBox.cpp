// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a failed port call's system text in the ownerless box captioned "串口操作错误".
#include "CommErrorBox.h"

#include "ModalBoxes.h"

namespace {
const QString kTitle = QStringLiteral("串口操作错误");
}

void ShowCommError(const SystemFailure& failure) {
    ModalBoxes::ShowOwnerless(kTitle, FailureText(failure), QMessageBox::Information);
}

bool CommErrorShowing(const SystemFailure& failure) {
    return ModalBoxes::IsShowing(kTitle, FailureText(failure));
}
