// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal view: a port's bytes drawn by a terminal screen into a pane of its own, the rows
// that scroll off the top kept above the screen as its scroll-back, and what is typed there
// sent to the board.
#pragma once

#include "PaneTyping.h"
#include "SessionListener.h"
#include "TerminalScreen.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class ReceiveMemo;

// The window's thread: every call, and `send`. Nothing here waits: a read costs what libvterm
// takes for its bytes; a frame, the screen's cells and the rows that scrolled off.
class TerminalPane : public QObject,
                     public SessionListener,
                     private TerminalListener,
                     private PaneTyping {
    Q_OBJECT
  public:
    // What came shows at most this long after it came.
    static constexpr int kFrameIntervalMs = 50;

    // `memo` shows the scroll-back and, below it, the screen, whose size follows the memo's
    // (rows and columns in view). `send` hands bytes for the board to the session's sender.
    TerminalPane(ReceiveMemo* memo, std::function<void(QByteArrayView)> send);
    ~TerminalPane() override;

    // What Return sends: CR, or the text line end the window chose.
    void SetReturnBytes(const QByteArray& bytes) { returnBytes = bytes; }
    // A read, in the order read (as the session's listener).
    void ReadShown(const uint8_t* bytes, uint32_t count, qint64 arrivalMs) override;
    // A board's bytes, in the locale's charset; a character cut between reads goes on.
    void Feed(QByteArrayView bytes);
    // The screen blank and at its first state, the scroll-back empty.
    void Clear();
    // What came shows now (a frame): the rows that scrolled off join the scroll-back, the
    // screen's rows and cursor are drawn again.
    void ShowFrame();
    const TerminalScreen& Screen() const { return screen; }
    // The store's line number of the screen's top row.
    qsizetype ScreenFirstLine() const { return screenFirst; }

  private:
    void Answer(const char* bytes, size_t count) override;
    void Bell() override;
    bool Key(QKeyEvent* event) override;
    bool Overrides(const QKeyEvent* event) const override;
    void Text(const QString& text) override;
    void Pasted(const QString& text) override;
    // The screen takes the memo's rows and columns.
    void FollowGrid();
    void FrameSoon();
    // The view back at the end, where the screen is (a key typed while scrolled back).
    void FollowEnd();

    ReceiveMemo* memo;
    TerminalScreen screen;
    std::function<void(QByteArrayView)> send;
    QByteArray returnBytes = "\r";
    qsizetype screenFirst = 0;
    bool utf8 = true;   // the locale's charset is UTF-8: bytes go to the screen as they come
    QByteArray cutTail; // another charset: the start of a character cut at the last read
    QTimer frame;       // the next frame, while something came since the last
    QElapsedTimer sinceFrame;
};
