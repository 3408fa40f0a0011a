// The receive pane as a list of display lines: each line is a block of its own, wrapped by
// the program at the pane's width, so that adding to the last line never re-lays a long paragraph.
#pragma once

#include <QString>
#include <stdexcept>

class QPlainTextEdit;

class ReceivePane {
  public:
    explicit ReceivePane(QPlainTextEdit* memo);

    // Half-width columns of one display line: 32 hex pairs, the ruler's "01" to "32".
    static constexpr int kColumns = 96;
    // Display lines the pane holds before it is cleared; bounds its memory (see README).
    static constexpr int kCapacityLines = 100000;

    // Raised when adding would take the pane past its capacity.
    struct Full : std::runtime_error {
        Full() : std::runtime_error("receive pane full") {}
    };

    // Lines, not counting an empty last line after a final line break.
    int LineCount() const;
    // Text after everything the pane holds. `pairs` keeps hex pairs whole at the wrap.
    void StartNewLine(const QString& text, bool pairs);
    // Text at the end of the last non-empty line (before a final line break).
    void ContinueLastLine(const QString& text, bool pairs);
    void Clear();

  private:
    void Insert(bool newLine, const QString& text, bool pairs);

    QPlainTextEdit* memo;
};
