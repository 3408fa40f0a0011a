// SPDX-License-Identifier: GPL-3.0-or-later
// The small window that follows a file on its way to the port: how much went, the rate, the
// time left, and Cancel. It is not modal: the main window goes on beside it.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class SendProgress : public QDialog {
  public:
    // `cancel` is called once for Cancel, Esc or the window's close button.
    SendProgress(QWidget* owner, const QString& fileName, bool english,
                 std::function<void()> cancel);
    // `sent` of `total` bytes went in `elapsedMs`; a total of 0 is not known yet.
    void Show(uint64_t sent, uint64_t total, int64_t elapsedMs);
    // "524288 of 1048576 bytes - 83.4 KB/s - 0:06 left", or in Chinese: what the window shows.
    static QString Describe(uint64_t sent, uint64_t total, int64_t elapsedMs, bool english);
    QPushButton* CancelButton() const { return cancelButton; }

  protected:
    void reject() override;

  private:
    bool english;
    QLabel* counts;
    QProgressBar* bar;
    QPushButton* cancelButton;
    std::function<void()> cancel;
};
