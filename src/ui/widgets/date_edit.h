#pragma once

#include <QDateEdit>

// A date field that Tab leaves in one step. Its day, month and year stay reachable with the arrow
// keys (Left and Right move between them, Up and Down change the one under the cursor).
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
