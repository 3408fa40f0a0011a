// SPDX-License-Identifier: GPL-3.0-or-later
// A line edit that holds its text in capitals, whether typed, pasted, dropped or set from code,
// with undo and redo as in any other field; its context menu's "Capitals only" lets it take
// lowercase too.
#pragma once

#include <QAction>
#include <QClipboard>
#include <QLineEdit>

class UpperCaseLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit UpperCaseLineEdit(QWidget* parent = nullptr);

    // Each letter as its capital, one character for one.
    static QString UpperCased(QString text);

    // Whether the field makes letters capital (at first it does). Switched on, the text
    // there is made capital at once.
    bool CapitalsOnly() const { return capitalsOnly->isChecked(); }
    void SetCapitalsOnly(bool on) { capitalsOnly->setChecked(on); }
    // The context menu's item, for its caption.
    QAction* CapitalsOnlyAction() const { return capitalsOnly; }

  signals:
    // A typed character, before the field takes it: a handler may change it, and a null
    // character drops it. Runs in the key's own event; never for pastes or drops.
    void KeyPress(QChar& key);
    // Up (`older`) or Down without modifiers: the window recalls a command sent.
    void HistoryKey(bool older);

  protected:
    // Text is made capital before it enters, so that the field's undo history holds the edits
    // as the user made them: replacing the whole text afterwards would wipe that history.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // `text` as the field holds it: in capitals while CapitalsOnly.
    QString Held(QString text) const;
    QAction* capitalsOnly;
    // The clipboard's text in capitals, inserted as one step of its own in the undo history.
    void PasteUpperCased(QClipboard::Mode mode);
    // Ends the current step of the undo history: moving the caret does so in a line edit.
    void SeparateUndoStep();
};
