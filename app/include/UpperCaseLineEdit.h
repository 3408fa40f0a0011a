// A line edit that holds its text in capitals, whether typed, pasted or set from code.
#pragma once

#include <QLineEdit>

class UpperCaseLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit UpperCaseLineEdit(QWidget* parent = nullptr);
};
