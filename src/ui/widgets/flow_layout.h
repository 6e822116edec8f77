#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row, left to right, and wraps to a further row when the width runs out, so
// that a row of figures never needs more width than its widest item.
class TFlowLayout : public QLayout {
    Q_OBJECT
public:
    explicit TFlowLayout(QWidget* parent = nullptr, int hSpacing = 12, int vSpacing = 2);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // Number of rows the items took at the last layout.
    int RowCount() const { return FRows; }

private:
    int DoLayout(const QRect& rect, bool testOnly) const;

    QList<QLayoutItem*> FItems;
    int FHSpacing;
    int FVSpacing;
    mutable int FRows = 0;
};
