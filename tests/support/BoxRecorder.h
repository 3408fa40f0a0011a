// SPDX-License-Identifier: GPL-3.0-or-later
// Records every message box the program opens and closes it, so no test waits on one.
// Recorders nest: the latest sees the boxes until it goes, then the one before it again.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

struct RecordedBox {
    QString title;
    QString text;
    bool modeless = false;     // ran its own loop with the main window still usable
    QWidget* owner = nullptr;  // the window the box stands over
    bool ownerVisible = false; // that window was on screen
    QRect geometry;            // where the box stood, frame included
};

class BoxRecorder {
  public:
    // Boxes are closed at once, or left open for `closeAfterMs` while events run.
    explicit BoxRecorder(int closeAfterMs = 0);
    ~BoxRecorder();
    QList<RecordedBox> boxes;
    // Runs while a box is open, before it is closed.
    std::function<void()> whileOpen;

  private:
    std::function<void(QMessageBox&)> previous;
};
