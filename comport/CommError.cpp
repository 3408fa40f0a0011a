// Shows the last system error in the ownerless box captioned "串口操作错误".
#include "CommError.h"

#include "ModalBoxes.h"
#include "SystemError.h"

void ShowCommError() {
    const int error = LastSystemError();
    ModalBoxes::ShowOwnerless(QStringLiteral("串口操作错误"), SystemErrorText(error),
                              QMessageBox::Information);
}
