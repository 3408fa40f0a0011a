// Paces the window's repaints: changes made within one interval are painted together.
#include "Main.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

bool TfrmMain::event(QEvent* event) {
    // Qt asks a window to bring its widgets on screen with one UpdateRequest for all that
    // changed since the last; holding it back gathers the changes of several passes.
    if (event->type() == QEvent::UpdateRequest) {
        if (!sinceRepaint.isValid() || sinceRepaint.elapsed() >= kRepaintIntervalMs) {
            sinceRepaint.restart();
            return QMainWindow::event(event);
        }
        if (!repaintDue) {
            repaintDue = true;
            QTimer::singleShot(int(kRepaintIntervalMs - sinceRepaint.elapsed()), this, [this] {
                repaintDue = false;
                QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest),
                                            Qt::LowEventPriority);
            });
        }
        return true;
    }
    return QMainWindow::event(event);
}
