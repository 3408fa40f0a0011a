// SPDX-License-Identifier: GPL-3.0-or-later
// The find box over the receive pane: not modal, Esc closes it.
#pragma once

#include "LatestPass.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class ReceiveMemo;
class QToolButton;

class FindBar : public QFrame {
    Q_OBJECT

  public:
    // Stands over the bottom of `pane`, a child of the pane's parent: it moves no control.
    explicit FindBar(ReceiveMemo* pane);

    // Shows the box with the focus in its text field, the text selected.
    void Open();
    // Selects the next match after the pane's caret (the previous one before it); says
    // "not found" otherwise. A pane of up to kSearchedAtOnce characters is searched at once;
    // a longer one on another thread, from a copy of its lines, the box saying it searches
    // until the match is selected (a newer search wins).
    void FindNext(bool backward = false);
    static constexpr qsizetype kSearchedAtOnce = 1 << 20;
    void ApplyCaptions(bool english);
    // Hides the box and gives the pane the focus.
    void Close();

    QLineEdit* text;
    QCheckBox* matchCase;
    QToolButton* previous;
    QToolButton* next;
    QLabel* status;

  signals:
    // A match is selected and in view: the pane should stay on it while data comes.
    void MatchShown();
    // The box closed.
    void Closed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Esc in the pane closes the box too, while it stands over the pane's newest lines.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaceOverPane();
    // The outcome of a search: the match between two places of the pane's lines, or none.
    void ShowMatch(bool found, qsizetype startLine, qsizetype startIndex, qsizetype endLine,
                   qsizetype endIndex);
    ReceiveMemo* pane;
    int searches = 0;  // searches begun: only the newest one's outcome is shown
    LatestPass passes; // the long ones: one under way, the newest waiting
    bool english = false;
};
