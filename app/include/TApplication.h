// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: shows an error that escapes an event handler and goes on.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
