#pragma once

#include <QLineEdit>

// A search box that shows a grey, italic hint while it is empty and unfocused. The hint is real text
// in the box (the filter machinery must never see it), so the box tells its users about changes of
// the search text only while the hint is not shown.
class TSearchBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TSearchBox(QWidget* parent = nullptr);

    // The hint text; "Search..." unless a translator replaces it.
    void SetHint(const QString& hint);
    const QString& Hint() const { return FHint; }

    bool ShowsHint() const { return FShowsHint; }
    // The search text, empty while the hint is shown.
    QString GetSearchText() const;
    // Empties the box, which removes the filter, and shows the hint unless the user is typing in it.
    void ClearSearch();
    // Puts the box into its hint state (also used at start).
    void ShowHint();

signals:
    // The user changed the search text (never the hint).
    void searchTextChanged(const QString& text);
    // Down, Enter or line feed: the user wants to go on in the list the box filters.
    void leaveRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HideHint();
    void TextEdited(const QString& text);

    QString FHint;
    bool FShowsHint = false;
};
